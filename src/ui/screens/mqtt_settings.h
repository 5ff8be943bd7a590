#pragma once
#include "mqtt_switch.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class RoundedButton;

// The device screen's MQTT settings, a column of its own: "MQTT", the publish switch, the
// broker's host and port, the user name, the owner-only file holding the password (never the
// password itself), TLS, the topic prefix, the seconds between published readings, Home
// Assistant's discovery, and a line saying where the readings go. A field is saved on Enter or
// when it loses the focus, and publishing follows at once (replacing a `--mqtt` broker).
class MqttSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit MqttSettingsPanel(MqttSwitch& publishing, QWidget* parent = nullptr);

    enum Row {
        PublishRow = 0,
        BrokerRow,
        UserRow,
        PasswordFileRow,
        PrefixRow,
        IntervalRow,
        DiscoveryRow,
        kRowCount
    };
    // In the keyboard's order.
    enum Field {
        HostField = 0,
        PortField,
        UserField,
        PasswordFileField,
        PrefixField,
        IntervalField,
        kFieldCount
    };

    // Texts in the current language and the saved values (a field being edited keeps its text).
    void refresh();

    [[nodiscard]] RoundedButton* publishButton() const { return m_publish; }
    [[nodiscard]] RoundedButton* tlsButton() const { return m_tls; }
    [[nodiscard]] RoundedButton* discoveryButton() const { return m_discovery; }
    [[nodiscard]] QLineEdit* field(Field which) const { return m_fields.at(which); }
    [[nodiscard]] QLabel* statusLabel() const { return m_status; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addField(Field which, int width);
    void addRow(Row row, const QList<QWidget*>& controls, QVBoxLayout* column);
    void save(Field which);
    void toggle(bool MqttChoice::*flag);

    void showStatus();

    MqttSwitch& m_publishing;
    QLabel* m_heading;
    QLabel* m_status;
    std::array<QLabel*, kRowCount> m_labels{};
    std::array<QLineEdit*, kFieldCount> m_fields{};
    RoundedButton* m_publish = nullptr;
    RoundedButton* m_tls = nullptr;
    RoundedButton* m_discovery = nullptr;
};

#pragma once
#include <QWidget>

class ApiSwitch;
class QLabel;
class QLineEdit;
class RoundedButton;

// The device screen's SCPI section: "SCPI (VISA)", the switch with the port it listens on, and a
// line with the VISA resource to open and who may use it. A change applies at once; the port is
// saved on Enter or when the field loses the focus. The token comes from the command line only.
class ScpiSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit ScpiSettingsPanel(ApiSwitch& scpi, QWidget* parent = nullptr);

    // Texts in the current language and the server's state (a field being edited keeps its
    // text).
    void refresh();

    [[nodiscard]] RoundedButton* listenButton() const { return m_listen; }
    [[nodiscard]] QLineEdit* portField() const { return m_port; }
    [[nodiscard]] QLabel* statusLabel() const { return m_status; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();
    void savePort();

    ApiSwitch& m_scpi;
    QLabel* m_heading;
    QLabel* m_status;
    QLabel* m_label = nullptr;
    RoundedButton* m_listen;
    QLineEdit* m_port;
};

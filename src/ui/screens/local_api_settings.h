#pragma once
#include <QWidget>
#include <array>

class ApiSwitch;
class QLabel;
class QLineEdit;
class RoundedButton;

// The device screen's local API section: "Local API", the switch with the port it listens on,
// the token commands need (typed hidden, kept only as its hash; Clear removes it), and a line
// saying where the API listens and whether it takes commands. A change applies at once; a
// field is saved on Enter or when it loses the focus.
class LocalApiSettingsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit LocalApiSettingsPanel(ApiSwitch& api, QWidget* parent = nullptr);

    // Texts in the current language and the API's state (a field being edited keeps its text).
    void refresh();

    [[nodiscard]] RoundedButton* listenButton() const { return m_listen; }
    [[nodiscard]] QLineEdit* portField() const { return m_port; }
    [[nodiscard]] QLineEdit* tokenField() const { return m_token; }
    [[nodiscard]] RoundedButton* clearTokenButton() const { return m_clearToken; }
    [[nodiscard]] QLabel* statusLabel() const { return m_status; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();
    void savePort();
    void saveToken();
    void clearToken();

    ApiSwitch& m_api;
    QLabel* m_heading;
    QLabel* m_status;
    std::array<QLabel*, 2> m_labels{};
    RoundedButton* m_listen;
    QLineEdit* m_port;
    QLineEdit* m_token;
    RoundedButton* m_clearToken;
};

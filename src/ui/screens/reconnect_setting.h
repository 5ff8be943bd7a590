#pragma once
#include <QWidget>

class KeyValueStore;
class QLabel;
class RoundedButton;

// The device screen's "Reconnect automatically" row: an On/Off switch saved at once. While on,
// a lost meter is connected again (reconnector.h).
class ReconnectSetting final : public QWidget {
    Q_OBJECT
public:
    explicit ReconnectSetting(KeyValueStore& store, QWidget* parent = nullptr);

    // Texts in the current language and the saved state.
    void refresh();
    // Restore Default: off, and nothing saved.
    void restoreDefault();

    [[nodiscard]] RoundedButton* switchButton() const { return m_switch; }

private:
    void toggle();

    KeyValueStore& m_store;
    QLabel* m_label;
    RoundedButton* m_switch;
};

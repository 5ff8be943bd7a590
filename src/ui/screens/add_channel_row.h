#pragma once
#include <QWidget>

class AddChannelDialog;
class DerivedChannels;
class MeterSet;
class QLabel;
class RoundedButton;

// The device screen's "Channels" row, under "Meters": how many channels are derived from the
// meters and "Add channel", which opens the dialog that derives one (greyed out with fewer than
// two meters or as many channels as can be). Hidden where the program reads one meter only.
class AddChannelRow final : public QWidget {
    Q_OBJECT
public:
    // `meters` and `derived` may be null.
    AddChannelRow(MeterSet* meters, DerivedChannels* derived, QWidget* parent = nullptr);

    // Texts in the current language and the number of channels.
    void refresh();

    [[nodiscard]] RoundedButton* addButton() const { return m_add; }
    [[nodiscard]] QLabel* countLabel() const { return m_count; }
    // The dialog while it is open.
    [[nodiscard]] AddChannelDialog* dialog() const;

private:
    void openDialog();

    MeterSet* m_meters;
    DerivedChannels* m_derived;
    QLabel* m_label;
    RoundedButton* m_add;
    QLabel* m_count;
};

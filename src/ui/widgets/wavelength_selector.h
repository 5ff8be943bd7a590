#pragma once
#include "widgets/typed_number.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

class Controls;
class QLabel;
class QPushButton;
class WheelList;

// Every whole wavelength from 400 to 1064 nm as "<n> nm"; the index is the wavelength minus 400.
class WeaveLengthList {
public:
    WeaveLengthList();
    QStringList waveLengths;
    // The shared list, built once.
    static const QStringList& shared();
};

// The text the wavelength button shows for a wavelength index; an index outside the list (a
// meter reporting below 400 or above 1064 nm) shows the reported wavelength itself.
[[nodiscard]] QString waveLengthText(int index);

// The row of the wheel chosen in the wavelength pop-up (index into the list).
int& selectedWaveLength();

// The pop-up rising from the bottom of the window: the wheel of wavelengths, Confirm and Cancel.
// Confirm sends the wavelength and queries it 100 ms later; anything else sends nothing.
//
// Digits typed anywhere in the pop-up make a wavelength, shown at the wheel's centre while they
// are typed: a pause of TypedNumber::kPauseMs, or Enter, ends the entry and turns the wheel to
// it as the arrow keys would (Enter then confirms as usual); Backspace takes a digit back and Esc
// abandons the entry (a second Esc cancels the pop-up). A wavelength the list does not hold is
// refused with a message at the centre, and the selection stays.
class WavelengthDialog : public QDialog {
    Q_OBJECT
public:
    WavelengthDialog(Controls& controls, QWidget* window);
    [[nodiscard]] WheelList* wheel() const { return m_wheel; }
    [[nodiscard]] QPushButton* confirmButton() const { return m_confirm; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    // Opens the pop-up without blocking.
    void present();
    // The typed entry's keys (digits, and Backspace, Enter and Esc while typing); false: not
    // one of them, for the dialog's own handling.
    bool typeKey(const QKeyEvent& event);
    [[nodiscard]] const TypedNumber& typed() const { return m_typed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirmSelection();
    void showTyped();
    // Turns the wheel to the typed wavelength; false (with the message shown) when the list does
    // not hold it.
    bool chooseTyped(int nanometres);

    Controls& m_controls;
    WheelList* m_wheel;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
    TypedNumber m_typed;
};

// "Wavelength: " and the wavelength button, at the bottom right of the remaining body space. A
// digit typed on the button opens the pop-up with that digit typed.
class WavelengthSelector : public QWidget {
    Q_OBJECT
public:
    explicit WavelengthSelector(Controls& controls, QWidget* parent = nullptr);
    void refresh();
    [[nodiscard]] QPushButton* button() const { return m_button; }
    // The pop-up while it is open, else nullptr.
    [[nodiscard]] WavelengthDialog* dialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openDialog();

    Controls& m_controls;
    QLabel* m_caption;
    QPushButton* m_button;
    WavelengthDialog* m_dialog = nullptr;
};

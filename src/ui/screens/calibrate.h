#pragma once
#include "screens/screen_frame.h"

#include <QPointer>
#include <QString>
#include <array>

class IconButton;
class PasswordCheck;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class RoundedButton;

// The texts of the calibration screen's entry fields. They live as long as the program, so a
// rebuild (or a reload timer firing after the screen has gone) never loses them.
struct CalibrationFields {
    std::array<QString, 6> st; // STA..STF
    std::array<QString, 7> sf; // SFA..SFG
    QString password;
};
[[nodiscard]] CalibrationFields& calibrationFields();

// Set by the right password; the screen stays unlocked until the program ends.
inline bool calibrationUnlocked = false;

// The calibration screen (page 2). Locked, it shows the meter's model and a password entry;
// unlocked, the ST and SF parameter fields with their send buttons, the live reading with Zero
// and Clear, and the meter's calibration table with Read and Write. Esc on either form backs out
// of what was started there (see backOut) without sending or unlocking anything.
class Calibrate final : public ScreenFrame {
    Q_OBJECT
public:
    explicit Calibrate(const Services& services, QWidget* parent = nullptr);

    static constexpr int kParameterReloadMs = 200;
    static constexpr int kStCount = 6;
    static constexpr int kSfCount = 7;

    // Reloads the SF fields from the meter's last reported parameters and rebuilds.
    void updateCfa() override;

    [[nodiscard]] QWidget* lockedForm() const { return m_locked; }
    [[nodiscard]] QWidget* unlockedForm() const { return m_unlocked; }
    [[nodiscard]] QLabel* titleLabel() const { return m_title; }
    [[nodiscard]] QLabel* lockedModelLabel() const { return m_lockedModel; }
    [[nodiscard]] QLabel* unlockedModelLabel() const { return m_unlockedModel; }
    [[nodiscard]] QLabel* passwordLabel() const { return m_passwordLabel; }
    [[nodiscard]] QLineEdit* passwordEdit() const { return m_passwordEdit; }
    [[nodiscard]] RoundedButton* confirmButton() const { return m_confirm; }
    // The check started by Confirm; the button is busy while it runs.
    [[nodiscard]] PasswordCheck* passwordCheck() const { return m_passwordCheck; }
    [[nodiscard]] QLineEdit* stEdit(int i) const { return m_stEdits.at(std::size_t(i)); }
    [[nodiscard]] RoundedButton* stButton(int i) const { return m_stButtons.at(std::size_t(i)); }
    [[nodiscard]] QLineEdit* sfEdit(int i) const { return m_sfEdits.at(std::size_t(i)); }
    [[nodiscard]] RoundedButton* sfButton(int i) const { return m_sfButtons.at(std::size_t(i)); }
    [[nodiscard]] QLabel* powerLabel() const { return m_power; }
    [[nodiscard]] QLabel* unitLabel() const { return m_unit; }
    [[nodiscard]] QLabel* flashIcon() const { return m_flash; }
    [[nodiscard]] QLabel* holdLabel() const { return m_hold; }
    [[nodiscard]] IconButton* zeroButton() const { return m_zero; }
    [[nodiscard]] IconButton* clearButton() const { return m_clear; }
    [[nodiscard]] RoundedButton* readButton() const { return m_read; }
    [[nodiscard]] RoundedButton* writeButton() const { return m_write; }
    [[nodiscard]] QLabel* calibrationBlock() const { return m_block; }
    // Takes the keyboard focus after each confirm or send, out of the entry fields (a send
    // button pressed from the keyboard keeps it).
    [[nodiscard]] QWidget* focusHolder() const { return m_focusHolder; }

    // What Esc does: abandons a running password check (its answer is dropped, the screen stays
    // locked), puts the entry holding the focus back to the text it had when the focus came to
    // it, and takes the focus out of the entries as a confirm or send does.
    void backOut();

protected:
    void rebuild() override;
    void keyPressEvent(QKeyEvent* event) override;
    // Remembers an entry's text when it takes the focus, for backOut.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildLockedForm();
    QWidget* buildUnlockedForm();
    // The steps of the unlocked form, top to bottom.
    void addStRows(QWidget* form, QVBoxLayout* column);
    QWidget* buildReadingRow(QWidget* parent);
    void addSfRows(QWidget* form, QVBoxLayout* column);
    void addTableRow(QWidget* form, QVBoxLayout* column);
    // Shows the field texts in the entries where they differ.
    void syncFields();
    // The screen's Tab order.
    void orderFocus();
    // Takes the focus out of the entries, unless `pressed` holds it.
    void leaveEntries(QWidget* pressed);
    // Applies the answer of the check started by Confirm.
    void passwordChecked(bool right);
    void sendSt(int index);
    void sendSf(int index);
    void readData();
    void writeData();

    QLabel* m_title;
    QWidget* m_focusHolder;
    QWidget* m_locked = nullptr;
    QWidget* m_unlocked = nullptr;
    QLabel* m_lockedModel = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    RoundedButton* m_confirm = nullptr;
    PasswordCheck* m_passwordCheck = nullptr;
    QLabel* m_unlockedModel = nullptr;
    std::array<QLineEdit*, kStCount> m_stEdits{};
    std::array<RoundedButton*, kStCount> m_stButtons{};
    std::array<QLineEdit*, kSfCount> m_sfEdits{};
    std::array<RoundedButton*, kSfCount> m_sfButtons{};
    QLabel* m_power = nullptr;
    QLabel* m_unit = nullptr;
    QLabel* m_flash = nullptr;
    QLabel* m_hold = nullptr;
    IconButton* m_zero = nullptr;
    IconButton* m_clear = nullptr;
    RoundedButton* m_read = nullptr;
    RoundedButton* m_write = nullptr;
    QLabel* m_block = nullptr;
    QPointer<QLineEdit> m_editedEntry;
    QString m_textBeforeEdit;
};

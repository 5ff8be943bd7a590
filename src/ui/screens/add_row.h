#pragma once
#include <QWidget>
#include <functional>

class QDialog;
class QLabel;
class RoundedButton;

// A device screen row that adds something: its 140-wide label, the button that opens the
// dialog, and how many there are ("2 of 4"), as the reconnection row above lays out its own.
class AddRow : public QWidget {
    Q_OBJECT
public:
    [[nodiscard]] RoundedButton* addButton() const { return m_add; }
    [[nodiscard]] QLabel* countLabel() const { return m_count; }

protected:
    explicit AddRow(QWidget* parent);
    // The texts in the current language, the count and whether the button may add one now.
    void showTexts(const QString& label, const QString& button, const QString& count, bool enabled);
    // The one dialog of this kind open in the window (a closed one may wait for its deletion).
    template <typename Dialog> [[nodiscard]] Dialog* openDialogOf() const {
        for (Dialog* open : window()->template findChildren<Dialog*>())
            if (open->isVisible())
                return open;
        return nullptr;
    }
    // Raises the open dialog, or opens `made` (owned by the window: it stays while the screens
    // change under it, and goes once closed).
    static void openOrRaise(QDialog* open, const std::function<QDialog*()>& made);

private:
    QLabel* m_label;
    RoundedButton* m_add;
    QLabel* m_count;
};

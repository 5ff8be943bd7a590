#pragma once
#include <QList>
#include <QWidget>

class MeterChip;
class MeterLabelDialog;
class MeterSet;
class QMenu;

// The row of meters under a screen's title bar: one chip per meter the program reads, the shown
// one highlighted. A chip shows its meter (MeterSet::show); its context menu (right click, the
// Menu key) renames the meter or removes an added one. With one meter, or none to read, the
// strip is hidden and takes no room. It holds nothing of its own: every refresh re-reads the
// meters.
class MeterStrip final : public QWidget {
    Q_OBJECT
public:
    // `meters` may be null (a composition of one meter).
    explicit MeterStrip(MeterSet* meters, QWidget* parent = nullptr);

    // Re-reads the meters; called with each rebuild of the screen.
    void refresh();

    // One chip per meter (none without a set of meters); null past the last.
    [[nodiscard]] int chipCount() const { return int(m_chips.size()); }
    [[nodiscard]] MeterChip* chip(int index) const { return m_chips.value(index); }
    // The chips from left to right, for the screen's Tab order; they change with chipsChanged.
    [[nodiscard]] QList<QWidget*> focusOrder() const;
    // The chip of the meter shown, to give the focus to.
    [[nodiscard]] MeterChip* shownChip() const;

    // The context menu of meter `index`'s chip: "Rename…" and, for an added meter, "Remove".
    // The caller owns it.
    [[nodiscard]] QMenu* makeMenu(int index);
    // The rename dialog opened last, while it is open.
    [[nodiscard]] MeterLabelDialog* labelDialog() const;

signals:
    // A chip came or went: the screen's Tab order takes them in again.
    void chipsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openMenu(int index, const QPoint& globalPos);
    void rename(int index);
    // As many chips as meters.
    void matchChips(int count);

    MeterSet* m_meters;
    QList<MeterChip*> m_chips;
};

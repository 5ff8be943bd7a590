#pragma once
#include <QList>
#include <QWidget>

class DerivedChannels;
class MeterChip;
class MeterLabelDialog;
class MeterSet;
class QMenu;

// The row of meters under a screen's title bar: one chip per meter the program reads, the shown
// one highlighted. A chip shows its meter (MeterSet::show); its context menu (right click, the
// Menu key) renames the meter or removes an added one. After the meters come the channels
// derived from them, one chip each with the channel's last value; such a chip shows nothing
// when pressed, and its menu removes the channel. With one meter, or none to read, the strip is
// hidden and takes no room (no channel is derived then). It holds nothing of its own: every
// refresh re-reads the meters and the channels.
class MeterStrip final : public QWidget {
    Q_OBJECT
public:
    // `meters` and `derived` may be null (a composition of one meter).
    explicit MeterStrip(MeterSet* meters, DerivedChannels* derived = nullptr,
                        QWidget* parent = nullptr);

    // Re-reads the meters; called with each rebuild of the screen.
    void refresh();

    // One chip per meter (none without a set of meters); null past the last.
    [[nodiscard]] int chipCount() const { return int(m_chips.size()); }
    [[nodiscard]] MeterChip* chip(int index) const { return m_chips.value(index); }
    // One chip per derived channel, after the meters'; null past the last.
    [[nodiscard]] int channelChipCount() const { return int(m_channelChips.size()); }
    [[nodiscard]] MeterChip* channelChip(int index) const { return m_channelChips.value(index); }
    // The chips from left to right, for the screen's Tab order; they change with chipsChanged.
    [[nodiscard]] QList<QWidget*> focusOrder() const;
    // The chip of the meter shown, to give the focus to.
    [[nodiscard]] MeterChip* shownChip() const;

    // The context menu of meter `index`'s chip: "Rename…" and, for an added meter, "Remove".
    // The caller owns it.
    [[nodiscard]] QMenu* makeMenu(int index);
    // The context menu of derived channel `index`'s chip: "Remove". The caller owns it.
    [[nodiscard]] QMenu* makeChannelMenu(int index);
    // The rename dialog opened last, while it is open.
    [[nodiscard]] MeterLabelDialog* labelDialog() const;

signals:
    // A chip came or went: the screen's Tab order takes them in again.
    void chipsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void popup(QMenu* menu, const QPoint& globalPos);
    void rename(int index);
    // As many chips as meters, and as channels.
    void matchChips(int count);
    void matchChannelChips(int count);
    [[nodiscard]] MeterChip* newChip(int layoutIndex);
    void refreshChannels();

    MeterSet* m_meters;
    DerivedChannels* m_derived;
    QList<MeterChip*> m_chips;
    QList<MeterChip*> m_channelChips;
};

#include "widgets/meter_strip.h"
#include "global.h"
#include "l10n.h"
#include "meter_set.h"
#include "widgets/meter_chip.h"
#include "widgets/meter_label_dialog.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>

namespace {
// Clear of the connect button, which floats over the strip's right end.
constexpr int kRightMargin = 100;
constexpr int kLeftMargin = 16;
constexpr int kVerticalMargin = 2;
constexpr int kSpacing = 8;
constexpr int kMaxChipWidth = 240;

QString readingText(const MeterDisplay& display) {
    return display.powerDisplay.trimmed() + QLatin1Char(' ') + display.powerUnit;
}
} // namespace

MeterStrip::MeterStrip(MeterSet* meters, QWidget* parent) : QWidget(parent), m_meters(meters) {
    setAccessibleName(QStringLiteral("Meters"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kLeftMargin, kVerticalMargin, kRightMargin, kVerticalMargin);
    row->setSpacing(kSpacing);
    row->addStretch(0);
    if (m_meters)
        connect(m_meters, &MeterSet::metersChanged, this, &MeterStrip::refresh);
    refresh();
}

void MeterStrip::refresh() {
    const int count = m_meters ? m_meters->count() : 0;
    setVisible(count > 1);
    matchChips(count);
    for (int index = 0; index < count; ++index) {
        const MeterDisplay& display = m_meters->display(index);
        m_chips[index]->setLook({m_meters->name(index), readingText(display), display.bleState,
                                 display.bleBtColor, m_meters->shown() == index});
    }
}

void MeterStrip::matchChips(int count) {
    if (count == m_chips.size())
        return;
    auto* row = static_cast<QHBoxLayout*>(layout());
    while (m_chips.size() > count) {
        // Later: the chip may be the one whose menu removed its meter.
        MeterChip* chip = m_chips.takeLast();
        chip->hide();
        chip->deleteLater();
    }
    while (m_chips.size() < count) {
        const int index = int(m_chips.size());
        auto* chip = new MeterChip(this);
        chip->setMaximumWidth(kMaxChipWidth);
        chip->installEventFilter(this);
        // Before the stretch that keeps the chips at the left.
        row->insertWidget(index, chip, 1);
        // A chip made while the strip shows is not shown with it.
        chip->show();
        m_chips << chip;
        connect(chip, &QAbstractButton::clicked, this, [this, index] {
            if (m_meters)
                m_meters->show(index);
        });
    }
    emit chipsChanged();
}

QList<QWidget*> MeterStrip::focusOrder() const {
    return QList<QWidget*>(m_chips.begin(), m_chips.end());
}

MeterChip* MeterStrip::shownChip() const {
    return m_meters ? m_chips.value(m_meters->shown()) : nullptr;
}

QMenu* MeterStrip::makeMenu(int index) {
    const S& s = S::current();
    auto* menu = new QMenu(this);
    QAction* renameAction = menu->addAction(s.meterRename());
    renameAction->setObjectName(QStringLiteral("rename"));
    connect(renameAction, &QAction::triggered, this, [this, index] { this->rename(index); });
    // The first meter is the program's own: it stays.
    if (index > 0) {
        QAction* removeAction = menu->addAction(s.meterRemove());
        removeAction->setObjectName(QStringLiteral("remove"));
        // The strip may go with the screen while the meter is removed: the set stays.
        connect(removeAction, &QAction::triggered, m_meters,
                [meters = m_meters, index] { meters->remove(index); });
    }
    return menu;
}

MeterLabelDialog* MeterStrip::labelDialog() const {
    // A closed one may wait for its deletion.
    for (MeterLabelDialog* open : window()->findChildren<MeterLabelDialog*>())
        if (open->isVisible())
            return open;
    return nullptr;
}

bool MeterStrip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu && m_meters) {
        for (int index = 0; index < m_chips.size(); ++index) {
            MeterChip* chip = m_chips[index];
            if (watched != chip)
                continue;
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            // From the keyboard, the menu opens under the chip.
            const QPoint at = menuEvent->reason() == QContextMenuEvent::Mouse
                                  ? menuEvent->globalPos()
                                  : chip->mapToGlobal(QPoint(0, chip->height()));
            openMenu(index, at);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MeterStrip::openMenu(int index, const QPoint& globalPos) {
    QMenu* menu = makeMenu(index);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void MeterStrip::rename(int index) {
    if (!m_meters || index >= m_meters->count())
        return;
    // Owned by the window: a rebuild of the screen under it leaves it open.
    auto* dialog = new MeterLabelDialog(m_meters->label(index), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &MeterLabelDialog::accepted, m_meters,
            [meters = QPointer<MeterSet>(m_meters), dialog, index] {
                if (meters)
                    meters->rename(index, dialog->label());
            });
    dialog->open();
}

#include "widgets/meter_strip.h"
#include "derived_channel_log.h"
#include "derived_channel_recorder.h"
#include "derived_channels.h"
#include "global.h"
#include "l10n.h"
#include "meter_set.h"
#include "widgets/derived_kind_text.h"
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

// The value as the channel's log writes it, with the channel's unit; "----" before the first.
QString channelValueText(const DerivedChannels& derived, int index) {
    const std::optional<double> value = derived.lastValue(index);
    if (!value)
        return QStringLiteral("----");
    const QString unit = derived.unit(index);
    const QString text = QString::fromLatin1(DerivedChannelLog::valueText(*value));
    return unit.isEmpty() ? text : text + QLatin1Char(' ') + unit;
}

// The value rounded to fewer significant digits, for a chip too narrow for all of them.
QStringList shorterValueTexts(const DerivedChannels& derived, int index) {
    QStringList texts;
    const std::optional<double> value = derived.lastValue(index);
    if (!value)
        return texts;
    const QString unit = derived.unit(index);
    for (const int digits : {7, 5, 4, 3, 2}) {
        const QString text = QString::number(*value, 'g', digits);
        texts << (unit.isEmpty() ? text : text + QLatin1Char(' ') + unit);
    }
    return texts;
}

// "Ratio A/B of beam and reference", for the tooltip.
QString channelSource(const DerivedChannels& derived, const MeterSet& meters, int index) {
    const auto meterName = [&](bool a) {
        const std::optional<int> meter = derived.meterIndex(index, a);
        return meter ? meters.name(*meter) : QStringLiteral("?");
    };
    return S::current().derivedFrom().arg(derivedKindText(derived.kind(index)), meterName(true),
                                          meterName(false));
}
// "N 812  Mean 1.0207  SD 0.0062  Min 1.0011  Max 1.0402": the figures of the channel's values
// since it began, for the tooltip; empty before its first value.
QString channelFigures(const DerivedChannels& derived, int index) {
    const StabilitySummary figures = derived.statistics(index);
    if (figures.count == 0)
        return {};
    const S& s = S::current();
    const auto number = [](double value) { return QString::number(value, 'g', 6); };
    return QStringList{s.stabilityCount() + QLatin1Char(' ') + QString::number(figures.count),
                       s.stabilityMean() + QLatin1Char(' ') + number(figures.mean),
                       s.stabilitySd() + QLatin1Char(' ') + number(figures.standardDeviation),
                       s.stabilityMin() + QLatin1Char(' ') + number(figures.minimum),
                       s.stabilityMax() + QLatin1Char(' ') + number(figures.maximum)}
        .join(QStringLiteral("  "));
}

// What the channel's tooltip says below its value: what it is made from and its figures.
QString channelDetails(const DerivedChannels& derived, const MeterSet& meters, int index) {
    const QString figures = channelFigures(derived, index);
    const QString source = channelSource(derived, meters, index);
    return figures.isEmpty() ? source : source + QLatin1Char('\n') + figures;
}
} // namespace

MeterStrip::MeterStrip(MeterSet* meters, DerivedChannels* derived, QWidget* parent)
    : QWidget(parent), m_meters(meters), m_derived(meters ? derived : nullptr) {
    setAccessibleName(QStringLiteral("Meters"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kLeftMargin, kVerticalMargin, kRightMargin, kVerticalMargin);
    row->setSpacing(kSpacing);
    row->addStretch(0);
    if (m_meters)
        connect(m_meters, &MeterSet::metersChanged, this, &MeterStrip::refresh);
    if (m_derived)
        connect(m_derived, &DerivedChannels::channelsChanged, this, &MeterStrip::refresh);
    refresh();
}

void MeterStrip::refresh() {
    const int count = m_meters ? m_meters->count() : 0;
    setVisible(count > 1);
    matchChips(count);
    for (int index = 0; index < count; ++index) {
        const MeterDisplay& display = m_meters->display(index);
        m_chips[index]->setLook({m_meters->name(index),
                                 readingText(display),
                                 display.bleState,
                                 display.bleBtColor,
                                 m_meters->shown() == index,
                                 false,
                                 {}});
    }
    refreshChannels();
}

void MeterStrip::refreshChannels() {
    const int count = m_derived ? m_derived->count() : 0;
    matchChannelChips(count);
    for (int index = 0; index < count; ++index)
        m_channelChips[index]->setLook({m_derived->name(index), channelValueText(*m_derived, index),
                                        channelDetails(*m_derived, *m_meters, index), 0, false,
                                        true, shorterValueTexts(*m_derived, index)});
}

void MeterStrip::matchChips(int count) {
    if (count == m_chips.size())
        return;
    while (m_chips.size() > count) {
        // Later: the chip may be the one whose menu removed its meter.
        MeterChip* chip = m_chips.takeLast();
        chip->hide();
        chip->deleteLater();
    }
    while (m_chips.size() < count) {
        const int index = int(m_chips.size());
        MeterChip* chip = newChip(index);
        m_chips << chip;
        connect(chip, &QAbstractButton::clicked, this, [this, index] {
            if (m_meters)
                m_meters->show(index);
        });
    }
    emit chipsChanged();
}

void MeterStrip::matchChannelChips(int count) {
    if (count == m_channelChips.size())
        return;
    while (m_channelChips.size() > count) {
        // Later: the chip may be the one whose menu removed its channel.
        MeterChip* chip = m_channelChips.takeLast();
        chip->hide();
        chip->deleteLater();
    }
    // After the meters' chips; a click on one does nothing (its tooltip says what it is).
    while (m_channelChips.size() < count)
        m_channelChips << newChip(int(m_chips.size() + m_channelChips.size()));
    emit chipsChanged();
}

MeterChip* MeterStrip::newChip(int layoutIndex) {
    auto* chip = new MeterChip(this);
    chip->setMaximumWidth(kMaxChipWidth);
    chip->installEventFilter(this);
    // Before the stretch that keeps the chips at the left.
    static_cast<QHBoxLayout*>(layout())->insertWidget(layoutIndex, chip, 1);
    // A chip made while the strip shows is not shown with it.
    chip->show();
    return chip;
}

QList<QWidget*> MeterStrip::focusOrder() const {
    QList<QWidget*> order(m_chips.begin(), m_chips.end());
    order.append(QList<QWidget*>(m_channelChips.begin(), m_channelChips.end()));
    return order;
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

QMenu* MeterStrip::makeChannelMenu(int index) {
    auto* menu = new QMenu(this);
    if (!m_derived || index >= m_derived->count())
        return menu;
    QAction* removeAction = menu->addAction(S::current().meterRemove());
    removeAction->setObjectName(QStringLiteral("remove"));
    // The channel the menu was opened on, even if another went meanwhile; the strip may go with
    // the screen while it is removed: the channels stay.
    const DerivedChannelRecorder* recorder = &m_derived->recorder(index);
    connect(removeAction, &QAction::triggered, m_derived, [derived = m_derived, recorder] {
        for (int at = 0; at < derived->count(); ++at)
            if (&derived->recorder(at) == recorder) {
                derived->remove(at);
                return;
            }
    });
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
        auto* chip = qobject_cast<MeterChip*>(watched);
        const qsizetype meter = m_chips.indexOf(chip);
        const qsizetype channel = m_channelChips.indexOf(chip);
        if (chip && (meter >= 0 || channel >= 0)) {
            auto* menuEvent = static_cast<QContextMenuEvent*>(event);
            // From the keyboard, the menu opens under the chip.
            const QPoint at = menuEvent->reason() == QContextMenuEvent::Mouse
                                  ? menuEvent->globalPos()
                                  : chip->mapToGlobal(QPoint(0, chip->height()));
            popup(meter >= 0 ? makeMenu(int(meter)) : makeChannelMenu(int(channel)), at);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MeterStrip::popup(QMenu* menu, const QPoint& globalPos) {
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

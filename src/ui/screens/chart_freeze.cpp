#include "screens/chart_freeze.h"

#include "chart/chart_explorer.h"
#include "command_helpers.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "live_series.h"
#include "readout_units.h"
#include "replay_window.h"
#include "session_log.h"
#include "theme.h"
#include "user_files.h"
#include "widgets/chart_export_bar.h"
#include "widgets/icon_button.h"
#include "widgets/material_icons.h"

#include <QDateTime>
#include <QEvent>
#include <QPointer>
#include <algorithm>

namespace {
constexpr int kCornerGap = 4;
// The explorer leaves this much room above the chart area for the corner row.
constexpr int kRowHeight = 24;
} // namespace

ChartFreeze::ChartFreeze(const Services& services, QWidget& slot, QWidget& canvas)
    : QObject(&slot), m_services(services), m_slot(slot), m_canvas(canvas),
      m_explorer(new ChartExplorer(&slot)),
      m_exportBar(new ChartExportBar(
          *m_explorer, [this] { return exportName(); }, services.files, &slot)),
      m_open(ChartExportBar::cornerButton(MaterialIcon::folderOpen, &slot)),
      m_freeze(ChartExportBar::cornerButton(MaterialIcon::pause, &slot)) {
    m_explorer->hide();
    m_exportBar->hide();
    m_slot.installEventFilter(this);
    // The chart slot decides the size: a small window leaves the explorer less than its own
    // minimum.
    m_explorer->setMinimumSize(0, 0);
    m_explorer->setSeries(&m_services.liveSeries.series());
    // Readings arrive on the window's thread; the explorer repaints at most once a frame. The
    // next chart screen sets its own callback; this one outlives its explorer harmlessly.
    // The live series hears each reading before this screen does (it subscribed first).
    m_readingsFeed = m_services.data.readings().subscribe(
        [explorer = QPointer<ChartExplorer>(m_explorer)](const Reading&) {
            if (explorer && explorer->isVisible())
                explorer->seriesGrew();
        });
    connect(m_freeze, &QAbstractButton::clicked, this, [this] { setFrozen(!m_frozen); });
    connect(m_open, &QAbstractButton::clicked, this, &ChartFreeze::openSessionLog);
    connect(m_explorer, &ChartExplorer::returnRequested, this, [this] { setFrozen(false); });
    connect(m_exportBar, &ChartExportBar::failed, this,
            [this](const QString& text) { m_services.commands.showToast(text); });
    refresh();
}

void ChartFreeze::setFrozen(bool frozen) {
    if (frozen == m_frozen)
        return;
    m_frozen = frozen;
    if (frozen) {
        // The span the live curve showed: its last pointCount readings.
        const PowerSeries& series = m_services.liveSeries.series();
        m_explorer->setRunStartUtc(m_services.liveSeries.runStartUtcMs());
        if (series.isEmpty()) {
            m_explorer->setTimeSpan(0.0, 1.0);
        } else {
            const qsizetype first = std::max<qsizetype>(0, series.size() - Global::pointCount);
            m_explorer->setTimeSpan(series.elapsedAt(first), series.elapsedAt(series.size() - 1));
        }
    }
    m_canvas.setVisible(!frozen);
    fitExplorer();
    m_explorer->setVisible(frozen);
    m_exportBar->setVisible(frozen);
    refresh();
    if (frozen)
        m_explorer->setFocus();
}

QList<QWidget*> ChartFreeze::focusOrder() const {
    return m_exportBar->focusOrder() << m_open << m_freeze;
}

void ChartFreeze::refresh() {
    const S& s = S::current();
    m_freeze->setIcon(m_frozen ? MaterialIcon::playArrow : MaterialIcon::pause);
    m_freeze->setToolTip(m_frozen ? s.chartLive() : s.chartFreeze());
    m_freeze->setAccessibleName(m_frozen ? QStringLiteral("Live") : QStringLiteral("Freeze"));
    m_open->setToolTip(s.chartOpenLog());
    m_open->setAccessibleName(QStringLiteral("Open"));
    m_exportBar->refresh();
    m_explorer->setCurveColor(Theme::color(Global::powerChartColor));
    const ReadoutChoice choice = m_services.data.readout();
    m_explorer->setPowerText([choice](double milliwatts) {
        const ReadoutText text = readout::text(milliwatts, choice.unit, choice.referenceMw, {});
        return text.number + text.unit;
    });
    m_explorer->setWattAxis(choice.unit == ReadoutUnit::Watt);
}

void ChartFreeze::place(const QRect& chartArea) {
    const int top = std::max(0, chartArea.top() - kRowHeight);
    int right = chartArea.right() + 1;
    for (QWidget* control : {static_cast<QWidget*>(m_freeze), static_cast<QWidget*>(m_open)}) {
        control->move(right - control->width(), top);
        right -= control->width() + kCornerGap;
    }
    m_exportBar->adjustSize();
    m_exportBar->move(right - m_exportBar->width(), top);
    m_explorer->move(0, top + kRowHeight);
    fitExplorer();
}

void ChartFreeze::fitExplorer() {
    const int y = std::clamp(m_explorer->y(), 0, m_slot.height());
    m_explorer->setGeometry(0, y, m_slot.width(), m_slot.height() - y);
}

bool ChartFreeze::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_slot && event->type() == QEvent::Resize)
        fitExplorer();
    return QObject::eventFilter(watched, event);
}

void ChartFreeze::openSessionLog() {
    const QString path = m_services.files.openFileName(
        m_slot.window(), m_services.sessionLog.directory(), S::current().replaySessionLogs());
    if (!path.isEmpty())
        ReplayWindow::open(path, m_services.files);
}

QString ChartFreeze::exportName() const {
    const qint64 start = m_services.liveSeries.runStartUtcMs();
    const QDateTime when =
        start > 0 ? QDateTime::fromMSecsSinceEpoch(start) : QDateTime::currentDateTime();
    return when.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral("_chart");
}

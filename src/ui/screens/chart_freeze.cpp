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
#include <QLabel>
#include <QPointer>
#include <algorithm>

namespace {
constexpr int kCornerGap = 4;
// The corner row above the chart area: the controls, the paused line; the explorer is below it.
constexpr int kRowHeight = 24;
} // namespace

ChartFreeze::ChartFreeze(const Services& services, QWidget& slot, QWidget& canvas)
    : QObject(&slot), m_services(services), m_slot(slot), m_canvas(canvas),
      m_explorer(new ChartExplorer(&slot)),
      m_exportBar(new ChartExportBar(
          *m_explorer, [this] { return exportName(); }, services.files, &slot)),
      m_open(ChartExportBar::cornerButton(MaterialIcon::folderOpen, &slot)),
      m_freeze(ChartExportBar::cornerButton(MaterialIcon::pause, &slot)),
      m_paused(new QLabel(&slot)) {
    m_explorer->hide();
    // The box shows through, as behind the live canvas.
    m_explorer->setBackground(Qt::transparent);
    m_paused->setFont(Theme::font(12));
    QPalette palette = m_paused->palette();
    palette.setColor(QPalette::WindowText, Theme::color(Theme::refreshAmber));
    m_paused->setPalette(palette);
    m_paused->setAlignment(Qt::AlignCenter);
    m_paused->setAccessibleName(QStringLiteral("Paused"));
    m_paused->hide();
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
        // The span the live curve showed: the readings behind its points (each point is the
        // mean of combinPowerCount readings once accumulate mode has halved the record).
        const PowerSeries& series = m_services.liveSeries.series();
        m_explorer->setRunStartUtc(m_services.liveSeries.runStartUtcMs());
        m_frozenAt = QDateTime::currentDateTime();
        if (series.isEmpty()) {
            m_explorer->setTimeOrigin(0.0);
            m_explorer->setTimeSpan(0.0, 1.0);
        } else {
            const qsizetype shown =
                m_services.data.lisenedPoints.points.size() * Global::meter().combinPowerCount;
            const qsizetype first =
                std::clamp<qsizetype>(series.size() - shown, 0, series.size() - 1);
            // The live chart's time axis starts at its curve's left end: so does the frozen one.
            m_explorer->setTimeOrigin(series.elapsedAt(first));
            m_explorer->setTimeSpan(series.elapsedAt(first), series.elapsedAt(series.size() - 1));
        }
    }
    m_canvas.setVisible(!frozen);
    fitExplorer();
    m_explorer->setVisible(frozen);
    m_exportBar->setVisible(frozen);
    m_paused->setVisible(frozen);
    refresh();
    if (frozen)
        m_explorer->setFocus();
    emit frozenChanged(frozen);
}

int ChartFreeze::controlsLeft() const {
    return m_open->x();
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
    m_paused->setText(s.chartPaused().arg(m_frozenAt.toString(QStringLiteral("HH:mm:ss"))));
    placePaused();
    m_explorer->setCurveColor(Theme::color(Global::powerChartColor));
    const ReadoutChoice choice = m_services.data.readout();
    m_explorer->setPowerText([choice](double milliwatts) {
        const ReadoutText text = readout::text(milliwatts, choice.unit, choice.referenceMw, {});
        return text.number + text.unit;
    });
    // The live chart's axis: unit, decimals and range.
    m_explorer->setPowerAxis(Global::meter().coordinate.axisData);
    m_explorer->setPowerScale(Global::meter().coordinate.scale);
    m_explorer->setMarks(m_services.data.marks().all());
}

void ChartFreeze::place(const QRect& chartArea, const QRect& inside) {
    m_chartArea = chartArea;
    m_inside = inside;
    const int top = std::max(0, chartArea.top() - kRowHeight);
    int right = chartArea.right() + 1;
    for (QWidget* control : {static_cast<QWidget*>(m_freeze), static_cast<QWidget*>(m_open)}) {
        control->move(right - control->width(), top);
        right -= control->width() + kCornerGap;
    }
    m_exportBar->adjustSize();
    m_exportBar->move(right - m_exportBar->width(), top);
    placePaused();
    fitExplorer();
}

void ChartFreeze::placePaused() {
    m_paused->adjustSize();
    const int top = std::max(0, m_chartArea.top() - kRowHeight);
    m_paused->setGeometry(m_chartArea.center().x() - m_paused->width() / 2, top, m_paused->width(),
                          kRowHeight);
    m_paused->raise();
}

void ChartFreeze::fitExplorer() {
    // Inside the box's border at any size: the labels that the live canvas lets reach past the
    // border get room within the explorer instead.
    const QRect inside = (m_inside.isValid() ? m_inside : m_slot.rect()) &
                         QRect(0, 0, m_slot.width(), m_slot.height());
    // Below the corner row, which holds the controls and the paused line.
    const int top = std::clamp(m_chartArea.top(), inside.top(), inside.bottom() + 1);
    m_explorer->setGeometry(inside.left(), top, std::max(0, inside.width()),
                            std::max(0, inside.bottom() + 1 - top));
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

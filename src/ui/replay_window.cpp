/*
 * Loads one session log on a worker thread and then fills the window with what was read. The
 * constructor lays out the widgets, sets the texts and starts the worker, which sends its progress
 * and its result back through queued calls, so that widgets are touched on the GUI thread alone.
 * showLoaded() moves the result into m_session, and the message, the meter line and the statistics
 * are all worked out from there. While m_session is empty, those methods are either not called or
 * return at once. Window and worker share the cancel flag, which the destructor sets before it
 * waits.
 */
#include "replay_window.h"

#include "chart/chart_explorer.h"
#include "l10n.h"
#include "readout_units.h"
#include "span_statistics.h"
#include "stability_texts.h"
#include "theme.h"
#include "user_files.h"
#include "widgets/chart_export_bar.h"

#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <array>
#include <utility>

Q_LOGGING_CATEGORY(lcReplay, "korva.ui.replay")

namespace {
constexpr int kProgressSteps = 1000;
constexpr QSize kInitialSize(960, 540);

// The crosshair's power: one reading, in the unit its size asks for.
QString powerText(double milliwatts) {
    const ReadoutText text = readout::text(milliwatts, ReadoutUnit::Watt, std::nullopt, {});
    return text.number + text.unit;
}

// The kinds of skipped rows with their counts, as "power out of range (2), time going
// backwards (1)"; empty when the reader gave no count by kind.
QString skippedKinds(const LoadedSession& session) {
    // Catalogue keys and English texts, in the order of SkipKind.
    static constexpr std::array<std::pair<const char*, const char*>, kSkipKindCount> kKinds{{
        {"replaySkipUnreadable", "unreadable (%1)"},
        {"replaySkipPower", "power out of range (%1)"},
        {"replaySkipTime", "time out of range (%1)"},
        {"replaySkipBackwards", "time going backwards (%1)"},
        {"replaySkipAhead", "time jumping ahead (%1)"},
    }};
    QString list;
    qint64 total = 0;
    for (std::size_t kind = 0; kind < kSkipKindCount; ++kind) {
        const qint64 count = session.skipped[kind];
        // A kind without skipped rows is left out, so counts of 2, 0, 0, 1, 0 give a list of two
        // items.
        if (count == 0)
            continue;
        total += count;
        const QString item = S::catalogueText(kKinds[kind].first, kKinds[kind].second).arg(count);
        // The list so far goes in as %1 and the new item as %2, so a translation can choose its
        // own separator.
        list = list.isEmpty() ? item : S::catalogueText("replaySkipList", "%1, %2").arg(list, item);
    }
    // The list is given only if it accounts for every bad row. With 3 bad rows, counts of 2 and 1
    // give the list; counts that add up to 2 give an empty string, and problemText() then falls
    // back to the plain total.
    return total == session.badRows ? list : QString();
}

// The label starts hidden and takes no room in the layout until its owner has a text for it and
// shows it. The parent owns it.
QLabel* lineLabel(QWidget* parent, std::uint32_t colour) {
    auto* label = new QLabel(parent);
    label->setFont(Theme::font(14));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(colour));
    label->setPalette(palette);
    label->setWordWrap(true);
    label->hide();
    return label;
}
} // namespace

// The window has no parent and deletes itself on closing, so the caller must not delete the
// returned pointer or use it after the window has closed.
ReplayWindow* ReplayWindow::open(const QString& path, UserFiles& files) {
    auto* window = new ReplayWindow(path, files);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Members are initialised in the order of their declaration, and some need an earlier one: the
// label, bar and button take m_loadingRow as parent, and m_exportBar dereferences m_explorer. Keep
// that order in the class when adding a widget.
ReplayWindow::ReplayWindow(const QString& path, UserFiles& files, QWidget* parent)
    : QWidget(parent, Qt::Window), m_path(path), m_files(files),
      m_meter(lineLabel(this, Theme::white70)), m_message(lineLabel(this, Theme::refreshAmber)),
      m_loadingRow(new QWidget(this)), m_loadingLabel(new QLabel(m_loadingRow)),
      m_progress(new QProgressBar(m_loadingRow)), m_cancel(new QPushButton(m_loadingRow)),
      m_explorer(new ChartExplorer(this)), m_span(lineLabel(this, Theme::statisticsGreen)),
      m_exportBar(new ChartExportBar(
          *m_explorer, [this] { return QFileInfo(m_path).completeBaseName(); }, files, this)) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::color(Theme::background));
    palette.setColor(QPalette::WindowText, Theme::color(Theme::primary));
    setPalette(palette);
    // Within the screen: a small lab monitor (800 x 600) would cut the right of the chart.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Each side is limited by itself: an available area of 800 x 560 gives a window of 800 x 540.
    resize(screen ? kInitialSize.boundedTo(screen->availableGeometry().size()) : kInitialSize);

    auto* loadingRow = new QHBoxLayout(m_loadingRow);
    loadingRow->addWidget(m_loadingLabel);
    loadingRow->addWidget(m_progress, 1);
    loadingRow->addWidget(m_cancel);
    m_progress->setRange(0, kProgressSteps);
    // Chart and export bar stay hidden until showSession(), so a file that cannot be used never
    // shows an empty chart.
    m_explorer->hide();
    m_exportBar->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_span, 1);
    bottom->addWidget(m_exportBar);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_meter);
    column->addWidget(m_message);
    column->addWidget(m_loadingRow);
    column->addWidget(m_explorer, 1);
    column->addLayout(bottom);
    // While the chart is hidden, this stretch takes the spare height and keeps the loading row at
    // the top. Once the chart is shown, its factor of 1 wins over the 0 here.
    column->addStretch(0);

    // The flag is set before closing, so a result already queued is ignored by showLoaded() even
    // if the window object still exists.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancelFlag->store(true);
        close();
    });
    connect(m_explorer, &ChartExplorer::visibleSpanChanged, this,
            &ReplayWindow::showSpanStatistics);
    connect(m_explorer, &ChartExplorer::returnRequested, this, [this] {
        m_explorer->showAll();
        showSpanStatistics();
    });
    // A failed export uses the same label as a problem with the file and replaces that text.
    connect(m_exportBar, &ChartExportBar::failed, this, [this](const QString& text) {
        m_message->setText(text);
        m_message->show();
    });
    retranslate();
    startLoading();
}

void ReplayWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Runs from the constructor, before anything is loaded, and again on each language change, so the
// texts that depend on the file are rebuilt only if m_session has them.
void ReplayWindow::retranslate() {
    const S& s = S::current();
    const QString name = QFileInfo(m_path).fileName();
    setWindowTitle(s.replayTitle().arg(name));
    m_loadingLabel->setText(s.replayLoading().arg(name));
    m_cancel->setText(s.cancel());
    m_exportBar->refresh();
    if (m_session && m_session->firstProblem)
        m_message->setText(problemText());
    if (m_session && m_session->usable) {
        showMeterLine();
        showSpanStatistics();
    }
    // The axis titles are drawn in the current language.
    m_explorer->update();
}

// The flag comes first, so the wait lasts only until the reader heeds it. The wait must end before
// the members and child widgets go: the worker uses m_files, the bar and this window, and a
// QThread may not be destroyed while it runs.
ReplayWindow::~ReplayWindow() {
    m_cancelFlag->store(true);
    if (m_worker)
        m_worker->wait();
}

void ReplayWindow::startLoading() {
    // The bar and this window outlive the worker (the destructor waits for it); a result or an
    // update that arrives after the window is gone is dropped with it.
    QProgressBar* bar = m_progress;
    m_loading = true;
    const UserFiles* files = &m_files;
    // Path and flag are captured by value; the copied shared_ptr keeps the flag alive for as long
    // as the worker's function exists.
    m_worker.reset(QThread::create([this, path = m_path, files, cancel = m_cancelFlag, bar] {
        // The result is held by shared_ptr so that the queued call carries a pointer and not a
        // copy of the rows.
        auto session = std::make_shared<LoadedSession>(
            files->readSessionLog(path, cancel.get(), [bar](double fraction) {
                const int value = int(fraction * kProgressSteps);
                QMetaObject::invokeMethod(
                    bar, [bar, value] { bar->setValue(value); }, Qt::QueuedConnection);
            }));
        QMetaObject::invokeMethod(
            this, [this, session] { showLoaded(session); }, Qt::QueuedConnection);
    }));
    m_worker->start();
}

void ReplayWindow::showLoaded(std::shared_ptr<LoadedSession> session) {
    m_loading = false;
    m_loadingRow->hide();
    // After a cancel nothing is kept: m_session stays empty and loaded() is not emitted.
    if (m_cancelFlag->load())
        return;
    m_session = std::make_unique<LoadedSession>(std::move(*session));
    // The two checks are independent. A log with some bad rows passes both and shows message and
    // chart; an unusable file shows the message alone.
    if (m_session->firstProblem)
        showProblem();
    if (m_session->usable)
        showSession();
    emit loaded();
}

void ReplayWindow::showProblem() {
    const SessionLogProblem& problem = *m_session->firstProblem;
    qCWarning(lcReplay).noquote() << m_path << "line" << problem.lineNumber << ":"
                                  << problem.reason;
    m_message->setText(problemText());
    m_message->show();
}

// Needs a loaded session with a first problem; callers check both. An unusable file gets its own
// text, and skipped rows are listed by kind if skippedKinds() can account for them all.
QString ReplayWindow::problemText() const {
    const SessionLogProblem& problem = *m_session->firstProblem;
    const S& s = S::current();
    if (!m_session->usable)
        return s.replayNotLog().arg(problem.lineNumber).arg(problem.reason);
    const QString kinds = skippedKinds(*m_session);
    if (kinds.isEmpty())
        return s.replayBadRows()
            .arg(problem.lineNumber)
            .arg(problem.reason)
            .arg(m_session->badRows);
    return S::catalogueText("replaySkippedRows",
                            "Line %1: %2. %3 rows skipped: %4; the other rows are shown.")
        .arg(QString::number(problem.lineNumber), problem.reason,
             QString::number(m_session->badRows), kinds);
}

void ReplayWindow::showMeterLine() {
    const SessionLogHeader& header = m_session->header;
    // A start time of 0 or less counts as unknown and shows the placeholder. A known one is
    // converted from UTC to local time.
    const QString started = header.startedUtcMs > 0
                                ? QDateTime::fromMSecsSinceEpoch(header.startedUtcMs)
                                      .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                : readout::kPlaceholder;
    m_meter->setText(S::current().replayMeter().arg(
        header.identity.model.isEmpty() ? readout::kPlaceholder : header.identity.model,
        header.identity.serialNumber.isEmpty() ? readout::kPlaceholder
                                               : header.identity.serialNumber,
        started));
}

void ReplayWindow::showSession() {
    const SessionLogHeader& header = m_session->header;
    showMeterLine();
    m_meter->show();
    m_explorer->setPowerText(&powerText);
    m_explorer->setRunStartUtc(header.startedUtcMs);
    // The explorer gets the address of the series inside m_session, so m_session must not be
    // replaced or reset while the chart uses it.
    m_explorer->setSeries(&m_session->series);
    m_explorer->setMarks(m_session->marks.all());
    m_explorer->show();
    m_explorer->showAll();
    m_exportBar->show();
    m_span->show();
    showSpanStatistics();
}

// Called for every change of the visible span, after loading and on a language change. The
// explorer's signal is connected before a file is there, hence the check.
void ReplayWindow::showSpanStatistics() {
    if (!m_session)
        return;
    const SpanStatistics figures =
        spanStatistics(m_session->series, m_explorer->visibleFromS(), m_explorer->visibleToS());
    // One unit for the line, by the readout's bands, as the window's stability table writes it.
    StabilitySummary summary;
    summary.count = figures.count;
    summary.mean = figures.meanMw;
    summary.minimum = figures.minMw;
    summary.maximum = figures.maxMw;
    summary.standardDeviation = figures.sdMw;
    summary.peakToPeak = figures.maxMw - figures.minMw;
    const StabilityTable table = stabilityTable(summary, {}, ReadoutChoice{}, WattBands{});
    const StabilityTexts& texts = table.rows[0];
    const QString& unit = table.units[1];
    // A figure that cannot be had stays a bare placeholder, without a unit behind it.
    const auto shown = [&unit](const QString& number) {
        return number == readout::kPlaceholder ? number : number + unit;
    };
    // The count fills the lowest-numbered place of the text, and the four figures then fill the
    // remaining ones in order.
    m_span->setText(S::current()
                        .replaySpan()
                        .arg(figures.count)
                        .arg(shown(texts.mean), shown(texts.minimum), shown(texts.maximum),
                             shown(texts.deviation)));
}

/*
 * Shows one full-window screen at a time and fades between them, with at most one page stacked on
 * top and the message bar above both. A page change runs from showPage() through startFade() to
 * endFade(), where a generation number ties each delayed end to its own fade. The window has no
 * layout, so screens and pages get their geometry by hand when they open and on every resize.
 * Whatever changes the stacking also calls keepMessageBarOnTop(), since a raised page would cover
 * the bar.
 */
#include "main_window.h"
#include "replay_window.h"
#include "screen_registry.h"
#include "screens/screen_frame.h"
#include "timers.h"
#include "user_messages.h"
#include "widgets/icon_button.h"
#include "widgets/message_bar.h"
#include "widgets/meter_chip.h"
#include "widgets/meter_strip.h"
#include "widgets/navigation_bar.h"
#include "window_geometry.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPointer>
#include <QVariantAnimation>

MainWindow::MainWindow(ScreenFactory factory, UserFiles& files, QWidget* parent)
    : QWidget(parent), m_factory(std::move(factory)), m_files(files) {
    setWindowTitle(QStringLiteral("KORVA Laser Power Meter"));
    setMinimumSize(kMinimumWindowSize);
    setAcceptDrops(true);
}

QStringList MainWindow::droppedSessionLogs(const QMimeData* mime) {
    QStringList paths;
    if (!mime)
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() &&
            url.toLocalFile().endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            paths << url.toLocalFile();
    return paths;
}

// Qt delivers the drop only if the drag was accepted here, so both handlers use the same filter.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedSessionLogs(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QStringList paths = droppedSessionLogs(event->mimeData());
    for (const QString& path : paths)
        ReplayWindow::open(path, m_files);
    if (!paths.isEmpty())
        event->acceptProposedAction();
}

void MainWindow::showPage(int index) {
    ScreenFrame* incoming = m_factory(index, this);
    if (!incoming)
        return;
    connect(incoming, &ScreenFrame::navigateRequested, this, &MainWindow::showPage);
    incoming->setGeometry(rect());
    // A page changed from the keyboard keeps the focus on the navigation bar, on the new page's
    // item, rather than leaving it on the screen that fades out.
    QWidget* focus = focusWidget();
    const bool carryFocus = m_current && focus && m_current->isAncestorOf(focus);

    // A change during a running fade finishes the earlier one at once.
    ++m_fadeGeneration;
    // This must run while m_current is still the earlier incoming screen. If B is fading in over A
    // when C is requested, B jumps to full opacity, A is deleted, and B becomes the screen that C
    // fades over.
    settleIncoming();
    delete m_outgoing;
    m_outgoing = m_current;
    m_current = incoming;

    if (!m_outgoing) {
        incoming->show();
        keepMessageBarOnTop();
        return;
    }
    startFade(incoming);
    keepMessageBarOnTop();
    if (!carryFocus)
        return;
    // A meter picked from the keyboard keeps the focus on its chip.
    MeterChip* chip = incoming->meterStrip()->shownChip();
    if (chip && m_outgoing->meterStrip()->isAncestorOf(focus))
        chip->setFocus();
    else
        incoming->navigationBar()->item(index)->setFocus();
}

void MainWindow::startFade(ScreenFrame* incoming) {
    auto* effect = new QGraphicsOpacityEffect(incoming);
    // Transparent before show(), so the new screen never flashes at full opacity.
    effect->setOpacity(0.0);
    incoming->setGraphicsEffect(effect);
    incoming->show();
    incoming->raise();

    // The animation only paints the frames in between; the end comes from the timers, so that a
    // test's clock decides when the old screen goes.
    auto* fade = new QVariantAnimation(incoming);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(kPageFadeMs);
    // With the effect as context object, the connection ends when settleIncoming() removes the
    // effect, and the lambda cannot reach a deleted one.
    connect(fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toReal()); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_fade = fade;

    const quint64 generation = m_fadeGeneration;
    Timers* timers = ScreenRegistry::timers();
    if (!timers) {
        endFade(generation);
        return;
    }
    timers->singleShot(kPageFadeMs, [window = QPointer<MainWindow>(this), generation] {
        if (window)
            window->endFade(generation);
    });
}

void MainWindow::settleIncoming() {
    if (m_fade)
        m_fade->stop(); // deletes it
    if (m_current)
        m_current->setGraphicsEffect(nullptr);
}

// With changes at 0 ms and 120 ms, the first timer fires at 200 ms with generation 1 against 2 and
// does nothing; the second ends its fade at 320 ms.
void MainWindow::endFade(quint64 fade) {
    if (fade != m_fadeGeneration)
        return;
    settleIncoming();
    if (m_outgoing) {
        // Without timers this runs inside the old screen's own navigateRequested signal, so its
        // deletion waits for the event loop.
        m_outgoing->deleteLater();
        m_outgoing = nullptr;
    }
}

void MainWindow::pushPage(QWidget* page) {
    closeTopPage();
    // Read after closeTopPage(), which has put the focus back on the screen, so a control of the
    // closed page is not remembered.
    m_focusBeforeTop = focusWidget();
    m_top = page;
    page->setParent(this);
    page->setGeometry(rect());
    page->show();
    page->raise();
    firstControlOf(page)->setFocus();
    keepMessageBarOnTop();
    // Covered by the page; hidden, its controls are out of the page's Tab order.
    if (m_current)
        m_current->hide();
}

void MainWindow::closeTopPage() {
    if (!m_top)
        return;
    // The screen is shown before the focus returns, because the isVisible() test below fails for
    // controls of a hidden screen.
    if (m_current)
        m_current->show();
    m_top->hide();
    m_top->deleteLater();
    m_top = nullptr;
    // The control that opened the page has the focus again.
    if (m_focusBeforeTop && m_focusBeforeTop->isVisible())
        m_focusBeforeTop->setFocus();
    m_focusBeforeTop = nullptr;
    keepMessageBarOnTop();
}

void MainWindow::attachMessages(UserMessages& messages, Timers& timers) {
    m_messageBar = new MessageBar(timers, this);
    keepMessageBarOnTop();
    connect(&messages, &UserMessages::told, m_messageBar, [this](const QString& text) {
        keepMessageBarOnTop();
        m_messageBar->showMessage(text);
    });
    connect(&messages, &UserMessages::heldChanged, m_messageBar, [this](const QString& text) {
        keepMessageBarOnTop();
        m_messageBar->setHeldMessage(text);
    });
    // A message already held before the connection sent its signal too early to be heard, so it is
    // fetched once here.
    m_messageBar->setHeldMessage(messages.held());
}

void MainWindow::tell(const QString& text) {
    if (!m_messageBar)
        return;
    keepMessageBarOnTop();
    m_messageBar->showMessage(text);
}

void MainWindow::keepMessageBarOnTop() {
    if (!m_messageBar)
        return;
    // Above the navigation bar, which stays usable while a message (or a held one) shows.
    QRect area = rect();
    // QRect's bottom row is inclusive: with the navigation bar starting at y = 700, the area ends
    // at row 699. Under a top page the whole window is used.
    if (m_current && !m_top && m_current->navigationBar()) {
        const int navigationTop = m_current->navigationBar()->mapTo(this, QPoint(0, 0)).y();
        if (navigationTop > 0) // laid out
            area.setBottom(navigationTop - 1);
    }
    m_messageBar->placeAt(area);
    m_messageBar->raise();
}

// Walks the focus chain until it leaves the page; a page without a usable control gets the focus
// itself.
QWidget* MainWindow::firstControlOf(QWidget* page) {
    for (QWidget* widget = page->nextInFocusChain(); page->isAncestorOf(widget);
         widget = widget->nextInFocusChain())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(page) &&
            widget->isEnabled())
            return widget;
    return page;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A screen hidden under a top page is resized too, so it fits when it returns. The message bar
    // follows last, as its place depends on the navigation bar's.
    for (QWidget* page :
         {static_cast<QWidget*>(m_outgoing), static_cast<QWidget*>(m_current), m_top})
        if (page)
            page->setGeometry(rect());
    keepMessageBarOnTop();
}

/*
 * Lays out the parts that the main screens share and drives their updates. The constructor only
 * builds and connects widgets; attach() then registers the screen and does the first full refresh.
 * Later updates go through outerSetState(), which refreshes the shared parts and ends in the
 * derived screen's rebuild(). A tap on the navigation bar only leads to a signal, so replacing the
 * screen is left to whoever receives it.
 */
#include "screens/screen_frame.h"
#include "global.h"
#include "theme.h"
#include "widgets/connect_button.h"
#include "widgets/meter_strip.h"
#include "widgets/navigation_bar.h"
#include "widgets/range_buttons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
constexpr int kTitleBarHeight = 56;
} // namespace

// Members are initialised in the order the header declares them, so m_titleBar and m_body must
// stay declared before the layouts built on them.
ScreenFrame::ScreenFrame(int pageIndex, bool withRangeButtons, const Services& services,
                         QWidget* parent)
    : QWidget(parent), m_services(services), m_pageIndex(pageIndex), m_titleBar(new QWidget(this)),
      m_titleLayout(new QVBoxLayout(m_titleBar)), m_body(new QWidget(this)),
      m_bodyLayout(new QVBoxLayout(m_body)),
      m_connectButton(new ConnectButton(services.bleManager, this)),
      m_meterStrip(new MeterStrip(services.meters, services.derived, this)),
      m_navigationBar(new NavigationBar(this)) {
    setAutoFillBackground(false);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    m_titleBar->setFixedHeight(kTitleBarHeight);
    m_titleBar->setAutoFillBackground(true);
    QPalette titlePalette = m_titleBar->palette();
    titlePalette.setColor(QPalette::Window, Qt::black);
    m_titleBar->setPalette(titlePalette);
    // The wide right margin keeps the title clear of the connect button, which floats over this
    // corner.
    m_titleLayout->setContentsMargins(16, 0, 100, 0);
    frame->addWidget(m_titleBar);
    // Hidden with one meter: the screen is then laid out as without it.
    frame->addWidget(m_meterStrip);

    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    frame->addWidget(m_body, 1);

    if (withRangeButtons) {
        m_rangeButtons = new RangeButtons(services.controls, this);
        frame->addWidget(m_rangeButtons);
    }
    frame->addWidget(m_navigationBar);
    connect(m_navigationBar, &NavigationBar::tapped, this, &ScreenFrame::naviGoto);

    // Widgets created later lie above earlier ones, so the button has to be raised over the rest
    // of the frame.
    m_connectButton->raise();
    // Meters added or removed while the screen shows bring or take their chips.
    connect(m_meterStrip, &MeterStrip::chipsChanged, this, &ScreenFrame::applyFocusOrder);
}

// Kept apart from the constructor because outerSetState() calls rebuild(), which is pure virtual
// until the derived class exists.
void ScreenFrame::attach() {
    ScreenRegistry::registerScreen(m_pageIndex, this);
    outerSetState();
}

ScreenFrame::~ScreenFrame() {
    ScreenRegistry::unregisterScreen(m_pageIndex, this);
}

void ScreenFrame::outerSetState() {
    m_connectButton->refresh();
    m_meterStrip->refresh();
    m_navigationBar->refresh();
    if (m_rangeButtons)
        m_rangeButtons->refresh();
    rebuild();
}

void ScreenFrame::showProgress(bool show) {
    // The flag is global and must be set before the refresh, so that the widgets rebuilt by it can
    // see the new value.
    Global::isShowProgress = show;
    outerSetState();
}

std::uint32_t ScreenFrame::primaryColor() const {
    return Theme::primary;
}

void ScreenFrame::naviGoto(int index) {
    if (index == m_pageIndex || index < 0 || index >= kPageCount)
        return;
    emit navigateRequested(index);
}

void ScreenFrame::setLogoTitle(QWidget* title) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* logo = new QLabel(m_titleBar);
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/korvalogo2.png"))
                        .scaledToHeight(22, Qt::SmoothTransformation));
    // A label with only a picture has no text for a screen reader to speak.
    logo->setAccessibleName(QStringLiteral("KORVA"));
    row->addWidget(logo);
    row->addWidget(title, 1);
    m_titleLayout->addLayout(row);
}

void ScreenFrame::setBodyFocusOrder(const QList<QWidget*>& bodyControls) {
    // The list is kept because the strip's chips can change later, and the whole order is then
    // built again from it.
    m_bodyFocusOrder = bodyControls;
    applyFocusOrder();
}

void ScreenFrame::applyFocusOrder() {
    QList<QWidget*> order{m_connectButton};
    order += m_meterStrip->focusOrder();
    order += m_bodyFocusOrder;
    if (m_rangeButtons)
        order += m_rangeButtons->focusOrder();
    order += m_navigationBar->focusOrder();
    // Links neighbours from front to back: for A, B, C it sets A to B, then B to C. Each link
    // builds on the one before, so the direction matters.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void ScreenFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The button is in no layout, so nothing else moves it when the width changes.
    placeConnectButton();
}

void ScreenFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::background));
}

void ScreenFrame::placeConnectButton() {
    // Top right of the body, overlapping the lower edge of the title bar.
    const QSize size = m_connectButton->size();
    // Centres the button on the title bar's lower edge. In a 400-wide frame, an 80 by 40 button
    // goes to x = 400 - 80 - 16 = 304 and y = 56 - 20 = 36.
    m_connectButton->move(width() - size.width() - 16, kTitleBarHeight - size.height() / 2);
    m_connectButton->raise();
}

/*
 * Lays out the live measuring page and starts the meter link. The constructor builds the panel,
 * wires the action buttons and, once all is in place, calls startLink(). rebuild() derives the
 * sizes from the window and has the child widgets refresh themselves; a resize runs it too. hold()
 * passes the choice to Controls, keeps the button's colour in a variable shared between screens
 * and then calls outerSetState(), so the colour outlives this page.
 */
#include "screens/home_page.h"
#include "ble_manage.h"
#include "controls.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "pixels.h"
#include "reading_figures.h"
#include "screens/home_colors.h"
#include "screens/reading_line.h"
#include "theme.h"
#include "widgets/alarm_badge.h"
#include "widgets/busy_spinner.h"
#include "widgets/energy_line.h"
#include "widgets/icon_button.h"
#include "widgets/labels.h"
#include "widgets/measurement_widgets.h"
#include "widgets/rounded_button.h"
#include "widgets/stability_panel.h"
#include "widgets/trigger_badge.h"
#include "widgets/wavelength_selector.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString kLogoPath = QStringLiteral(":/assets/images/korvalogo2.png");
constexpr int kLogoHeight = 32;
constexpr qreal kLogoOpacity = 0.6;
// Keeps the panel clear of the connect button, which reaches into the body.
constexpr int kButtonsGap = 12;
constexpr int kButtonsRightMargin = 15;
// The stability figures line up with the panel's text.
constexpr int kStabilityLeftMargin = 31;

// Scales the logo to device pixels to keep it sharp: at a ratio of 1.5 it is ceil(32 * 1.5) = 48
// pixels high. The ratio is set on the pixmap only after painting, so the drawing works in raw
// pixels and the result still counts as 32 high in the layout. An image that fails to load gives
// an empty pixmap.
QPixmap faintLogo(qreal devicePixelRatio) {
    const QImage source(kLogoPath);
    if (source.isNull())
        return {};
    const QImage scaled = source.scaledToHeight(int(std::ceil(kLogoHeight * devicePixelRatio)),
                                                Qt::SmoothTransformation);
    QPixmap logo(scaled.size());
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setOpacity(kLogoOpacity);
    painter.drawImage(0, 0, scaled);
    painter.end();
    logo.setDevicePixelRatio(devicePixelRatio);
    return logo;
}
} // namespace

HomePage::HomePage(const Services& services, QWidget* parent)
    : ScreenFrame(HomePageIndex, true, services, parent),
      m_title(plainLabel(Theme::font(15), Theme::white70, this)), m_panel(new PanelBox(body())),
      m_logo(new QLabel(m_panel)), m_reading(new ReadingLine(m_panel)),
      m_progress(new PowerProgress(services.data, 14, Theme::white54, m_panel)),
      m_statistics(new StatisticsLine(services.data, 12, Theme::white54, 15, m_panel)),
      m_energy(new EnergyLine(services.figures, services.controls, m_panel)),
      m_actions(new ActionButtons(kButtonsRightMargin, body())),
      m_stability(new StabilityPanel(services.figures, services.data, m_actions)),
      m_spinner(new BusySpinner(body())),
      m_wavelength(new WavelengthSelector(services.controls, body())) {
    m_title->setAccessibleName(QStringLiteral("Title"));
    titleLayout()->addWidget(m_title, 0, Qt::AlignVCenter | Qt::AlignLeft);
    m_triggerBadge = new TriggerBadge(services.data, titleLayout()->parentWidget());
    m_alarmBadge =
        new AlarmBadge(services.figures.alarms(), titleLayout()->parentWidget(), m_title);
    connect(m_alarmBadge, &AlarmBadge::acknowledgeRequested, this,
            [&controls = services.controls] { controls.acknowledgeAlarms(); });

    buildPanel();
    m_actions->setLeading(m_stability, kStabilityLeftMargin);
    layOutMeasuringBody(*body(), *bodyLayout(), m_panel, Qt::AlignHCenter, kButtonsGap, m_actions,
                        m_spinner, m_wavelength);
    m_spinner->hide();

    connectActions();
    setBodyFocusOrder(QList<QWidget*>{m_energy->resetButton()} << m_actions->focusOrder()
                                                               << m_wavelength->button());
    attach();
    // Comes last, so that the link starts only once the page is complete.
    startLink();
}

HomePage* HomePage::currentInstance() {
    return liveScreen<HomePage>(HomePageIndex);
}

void HomePage::buildPanel() {
    m_logo->setPixmap(faintLogo(devicePixelRatioF()));
    m_logo->setAccessibleName(QStringLiteral("KORVA"));

    // Spread evenly from top to bottom, the gap before the statistics counting as an item.
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(16, 8, 8, 8);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_logo, 0, Qt::AlignLeft);
    column->addStretch(1);
    column->addWidget(m_reading);
    column->addStretch(1);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Kept as a member because rebuild() changes its height with the window.
    m_statisticsGap = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addSpacerItem(m_statisticsGap);
    column->addStretch(1);
    column->addWidget(m_statistics);
    // Right under the statistics, and only there when shown: hidden, it takes no room. It ends
    // level with the mean, which keeps two spaces off the box's edge.
    m_energy->setContentsMargins(
        0, 0, QFontMetrics(m_statistics->value(2)->font()).horizontalAdvance(QStringLiteral("  ")),
        0);
    column->addWidget(m_energy, 0, Qt::AlignRight);
    column->addStretch(1);
}

void HomePage::connectActions() {
    // The lambda reads isHold when it is called, not when it is wired, so each press asks for the
    // opposite of the state at that moment.
    m_actions->wire(*this, services().controls, [this] { hold(!Global::meter().isHold); });
}

void HomePage::startLink() {
    BleManager& bleManager = services().bleManager;
    // Connected before init(), so that a failure reported during the call is not missed.
    connect(&bleManager, &BleManager::initFailed, this, &HomePage::showInitFailed);
    bleManager.init();
}

void HomePage::hold(bool value) {
    services().controls.setHold(value);
    // Set before outerSetState(), so that a refresh finds the hold state and its colour already in
    // step.
    colorHoldBt = value ? kHoldFromHomeColor : kHoldIdleColor;
    outerSetState();
}

void HomePage::onResetMax() {
    services().controls.clearStatistics();
}

void HomePage::rebuild() {
    const QSize content = window()->size();
    Global::screenWidth = content.width();
    Global::screenHeight = content.height();
    const qreal width = Global::screenWidth;
    const qreal height = Global::screenHeight;

    setLabelText(m_title, S::current().appTitle());
    m_alarmBadge->refresh();
    m_triggerBadge->refresh();
    // Half the window's height, less where a low window would bring the buttons over it.
    const int room = roomForBox(*body(), kButtonsGap, *m_actions, *m_spinner, *m_wavelength);
    // A window of 1000 by 600 gives a panel 970 wide and 300 high, or lower where room is smaller.
    m_panel->setFixedSize(pixels(width - 30), std::min(pixels(height / 2), room));
    const QMargins margins = m_panel->layout()->contentsMargins();
    // Needs the new panel width, so it must follow setFixedSize(), which resizes the panel at
    // once. With side margins of 16 and 8, a panel 970 wide leaves 946 for the reading.
    m_reading->fitWidth(m_panel->width() - margins.left() - margins.right());
    m_reading->refresh();
    m_reading->showAveraging(services().data.averaging());
    m_progress->refresh(width - 120, height / 80);
    const int gap = pixels(height / 150);
    // A spacer's new size takes effect only once its layout is invalidated; comparing first spares
    // that work when the gap is unchanged. A height of 600 gives a gap of 4.
    if (m_statisticsGap->sizeHint().height() != gap) {
        m_statisticsGap->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_panel->layout()->invalidate();
    }
    m_statistics->refresh();
    m_energy->refresh();
    m_actions->refresh();
    m_stability->refresh();
    m_spinner->setVisible(Global::isShowProgress);
    m_wavelength->refresh();
}

void HomePage::resizeEvent(QResizeEvent* event) {
    ScreenFrame::resizeEvent(event);
    rebuild();
}

// open() returns at once instead of blocking, so the code that reported the failure can go on
// while the message is up; the dialog deletes itself on closing. Plain text keeps the message from
// being read as markup.
void HomePage::showInitFailed(const QString& title, const QString& content, const QString& button) {
    auto* dialog = new QMessageBox(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setIcon(QMessageBox::NoIcon);
    dialog->setWindowTitle(title);
    dialog->setTextFormat(Qt::PlainText);
    // macOS ignores a message box's window title, so there the title is seen only as part of the
    // text.
    dialog->setText(title + QStringLiteral("\n\n") + content);
    dialog->addButton(button, QMessageBox::AcceptRole);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

/*
 * Lets the user try out a colour and writes it to the record only on confirmation. The constructor
 * reads the stored colour for the key and starts the wheel and the swatch from it. From then on
 * the wheel's signal drives m_currentColor, which holds the pending choice, and the swatch follows
 * it. Confirming stores that value, closes the page and has the screen below refresh. Back and Esc
 * share the closing step but skip the store, so the pending colour goes with the page.
 */
#include "screens/change_color.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "main_window.h"
#include "screen_registry.h"
#include "settings_keys.h"
#include "theme.h"
#include "widgets/color_select.h"
#include "widgets/icon_button.h"
#include "widgets/labels.h"
#include "widgets/material_icons.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcColorPage, "korva.ui.color")

namespace {
constexpr int kTitleBarHeight = 56;

// The radius is half the side, which makes the button's outline a circle.
IconButton::Style backStyle() {
    IconButton::Style style;
    style.size = QSize(48, 48);
    style.radius = 24;
    style.iconSize = 24;
    return style;
}

// The colour given here is just the starting one; later changes go through setBackground. The
// border keeps the edge visible when the colour is close to the page background.
RoundedButton::Style swatchStyle(std::uint32_t color) {
    RoundedButton::Style style;
    style.size = QSize(80, 80);
    style.radius = 12;
    style.background = color;
    style.border = Theme::white24;
    return style;
}

RoundedButton::Style confirmStyle() {
    RoundedButton::Style style;
    style.size = QSize(110, 55);
    style.background = Theme::white24;
    style.textSize = 15;
    return style;
}
} // namespace

// Members are initialised in the order of their declaration, so m_currentColor has to stay
// declared before m_wheel and m_swatch, which both start from it. A key without a display colour
// falls back to 0xFFFFFFFF.
ChangeColor::ChangeColor(Data& data, const QString& title, const QString& colorKey, QWidget* parent)
    : QWidget(parent), m_data(data), m_title(title), m_colorKey(colorKey),
      m_currentColor(Data::displayColor(colorKey) ? *Data::displayColor(colorKey) : 0xFFFFFFFF),
      m_back(new IconButton(MaterialIcon::arrowBack, backStyle(), this)),
      m_titleLabel(plainLabel(Theme::font(16), Theme::white70, this)),
      m_wheel(new ColorSelectView(m_currentColor, this)),
      m_swatch(new RoundedButton(QString(), swatchStyle(m_currentColor), this)),
      m_confirm(new RoundedButton(S::current().confirmChange(), confirmStyle(), this)) {
    // An unknown key is logged but does not stop the page, which opens with the fallback colour.
    if (!Data::displayColor(colorKey))
        qCWarning(lcColorPage) << "unknown colour key" << colorKey;
    setAccessibleName(title);

    auto* titleBar = new QWidget(this);
    titleBar->setFixedHeight(kTitleBarHeight);
    // Without this the palette colour below would not be painted, and the page background would
    // show through the bar.
    titleBar->setAutoFillBackground(true);
    QPalette titlePalette = titleBar->palette();
    titlePalette.setColor(QPalette::Window, Qt::black);
    titleBar->setPalette(titlePalette);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(8, 0, 16, 0);
    titleRow->setSpacing(8);
    m_back->setParent(titleBar);
    m_back->setIconColor(Theme::primary);
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_back->setToolTip(QStringLiteral("Back"));
    m_titleLabel->setParent(titleBar);
    m_titleLabel->setText(title);
    titleRow->addWidget(m_back);
    titleRow->addWidget(m_titleLabel, 1);

    // The swatch only shows the colour.
    m_swatch->setDisplayOnly();
    m_swatch->setAccessibleName(QStringLiteral("Chosen colour"));
    m_swatch->setAccessibleDescription(colorText(m_currentColor));
    m_confirm->setAccessibleName(S::current().confirmChange());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    // The wheel's own margin of 20 makes the gaps above and below it.
    column->addWidget(m_wheel, 0, Qt::AlignHCenter);
    column->addWidget(m_swatch, 0, Qt::AlignHCenter);
    auto* confirmRow = new QHBoxLayout;
    confirmRow->setContentsMargins(30, 30, 30, 30);
    confirmRow->addStretch();
    confirmRow->addWidget(m_confirm);
    column->addLayout(confirmRow);
    column->addStretch();

    // Changes stay within the page: the record is not touched while the user moves about the
    // wheel. The description is updated with the swatch, so a screen reader does not announce the
    // previous colour.
    connect(m_wheel, &ColorSelectView::colorChanged, this, [this](std::uint32_t color) {
        m_currentColor = color;
        m_swatch->setBackground(color);
        m_swatch->setAccessibleDescription(colorText(color));
    });
    connect(m_back, &QAbstractButton::clicked, this, &ChangeColor::closePage);
    // Top to bottom: the swatch between the wheel and Confirm only shows the colour.
    setTabOrder(m_back, m_wheel);
    // Has to follow the call above: each call places its second widget right after its first, so
    // the chain is built from front to back.
    setTabOrder(m_wheel, m_confirm);
    connect(m_confirm, &QAbstractButton::clicked, this, &ChangeColor::confirmChange);
}

// Fills the whole page, since a plain child widget paints no background and the screen underneath
// would show through.
void ChangeColor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::background));
}

void ChangeColor::keyPressEvent(QKeyEvent* event) {
    // Esc leaves the page as the back control does; the controls pass it on to here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted before the click, because the click closes the page. Going through the button
        // keeps a single path for leaving. Esc with a modifier is not taken here and goes to the
        // base class.
        event->accept();
        m_back->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The order matters: the colour is stored first, while the page is still open, and the refresh
// comes last, so that it finds the new value. Nothing of the page is used after closePage.
void ChangeColor::confirmChange() {
    // Saved through the record, which applies the saved colours at start.
    m_data.setDisplayColor(m_colorKey, m_currentColor);
    closePage();
    // The screen below (still the device-information screen) shows the new colour.
    selectOuterSetState();
}

// The cast gives null when the page is not inside a MainWindow. The main window is asked to close
// its top page only if that is this one, so a page lying above is never closed by mistake.
void ChangeColor::closePage() {
    auto* mainWindow = qobject_cast<MainWindow*>(window());
    if (mainWindow && mainWindow->topPage() == this) {
        mainWindow->closeTopPage();
        return;
    }
    // Otherwise the page removes itself. It vanishes at once, but deletion waits for the event
    // loop, because this runs inside the click signal of one of its own buttons.
    hide();
    deleteLater();
}

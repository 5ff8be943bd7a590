/*
 * Builds the parts that the measuring screens share and stacks them in the screen's column. The
 * progress bar and the statistics line keep a reference to one Data object, which must outlive
 * them, and copy its values when refresh() is called; the buttons' refresh() reads the shared
 * meter and the current language instead. PowerProgress passes fraction and colour down to
 * ProgressTrack, which repaints only on a change. layOutMeasuringBody() and roomForBox() count the
 * same gaps and parts, so they have to change together.
 */
#include "widgets/measurement_widgets.h"
#include "controls.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "pixels.h"
#include "screen_registry.h"
#include "screens/home_colors.h"
#include "theme.h"
#include "widgets/busy_spinner.h"
#include "widgets/icon_button.h"
#include "widgets/labels.h"
#include "widgets/material_icons.h"
#include "widgets/wavelength_selector.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kMarkInset = 40;
constexpr std::uint32_t kBoxColor = 0xFF000000;
constexpr qreal kBoxRadius = 18;
} // namespace

PanelBox::PanelBox(QWidget* parent) : QWidget(parent) {}

void PanelBox::setHorizontalInset(qreal inset) {
    if (inset == m_inset)
        return;
    m_inset = inset;
    // paintEvent() compares only size and pixel ratio, which an inset leaves as they are; without
    // dropping the pixmap the old box would stay.
    m_shape = QPixmap();
    update();
}

QRectF PanelBox::boxRect() const {
    return QRectF(rect()).adjusted(m_inset, 0, -m_inset, 0);
}

void PanelBox::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is kept in device pixels so that the box stays sharp on scaled screens: 300 x 200
    // at a ratio of 1.5 gives 450 x 300. A dropped pixmap has size 0 x 0, so it differs from any
    // widget with an area and is painted anew.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_shape.size() != pixels || m_shape.devicePixelRatio() != ratio) {
        m_shape = QPixmap(pixels);
        m_shape.setDevicePixelRatio(ratio);
        // A new pixmap's content is undefined, and the area outside the rounded corners has to let
        // the parent show through.
        m_shape.fill(Qt::transparent);
        QPainter shape(&m_shape);
        paintShape(shape);
    }
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, 0), m_shape);
}

void PanelBox::paintShape(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 1 wide and centred on the path. Half a pixel inwards, a box from 0 to 400 is
    // outlined at 0.5 and 399.5, so the whole line falls inside the widget.
    const QRectF box = boxRect().adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kBoxRadius, kBoxRadius);
    painter.fillPath(shape, Theme::color(kBoxColor));
    painter.setPen(QPen(Theme::color(Theme::panelBorder), 1.0));
    painter.drawPath(shape);
}

ProgressTrack::ProgressTrack(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Progress"));
}

void ProgressTrack::setFraction(double fraction) {
    if (fraction == m_fraction)
        return;
    m_fraction = fraction;
    // The description gives the fraction before any limiting: 0.456 reads as "46 %" and 1.2 as
    // "120 %".
    setAccessibleDescription(QStringLiteral("%1 %").arg(std::lround(fraction * 100)));
    update();
}

void ProgressTrack::setColor(std::uint32_t argb) {
    if (argb == m_color)
        return;
    m_color = argb;
    update();
}

void ProgressTrack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::progressTrack));
    // NaN would pass through clamp unchanged, so every value that is not finite draws an empty
    // bar. On a track 200 wide, 0.25 fills 50, 1.2 fills all of it and -0.3 nothing.
    const double shown = std::isfinite(m_fraction) ? std::clamp(m_fraction, 0.0, 1.0) : 0.0;
    painter.fillRect(QRectF(0, 0, width() * shown, height()), Theme::color(m_color));
}

PowerProgress::PowerProgress(const Data& data, int markSize, std::uint32_t markColor,
                             QWidget* parent)
    : QWidget(parent), m_data(data), m_bar(new ProgressTrack(this)), m_markRow(new QWidget(this)) {
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    column->addWidget(m_markRow, 0, Qt::AlignHCenter);

    auto* marks = new QHBoxLayout(m_markRow);
    marks->setContentsMargins(kMarkInset, 0, kMarkInset, 0);
    marks->setSpacing(0);
    for (std::size_t i = 0; i < m_marks.size(); ++i) {
        // Stretches stand only between the marks, four for five marks, so the outer two sit right
        // at the insets.
        if (i > 0)
            marks->addStretch(1);
        m_marks[i] = plainLabel(Theme::font(markSize), markColor, m_markRow);
        m_marks[i]->setAccessibleName(QStringLiteral("Scale mark %1").arg(i + 1));
        marks->addWidget(m_marks[i]);
    }
}

// Width 0 lets a parent layout make this narrower than the bar's fixed width; the height is still
// asked for in full, so the marks are not squeezed out.
QSize PowerProgress::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

// Bar and mark row get the same width and are both centred, which keeps the marks in line with the
// bar. A height that comes out as 0 is raised to one pixel.
void PowerProgress::refresh(qreal barWidth, qreal barHeight) {
    const int width = pixels(barWidth);
    m_bar->setFixedSize(width, std::max(1, pixels(barHeight)));
    m_markRow->setFixedWidth(width);
    m_bar->setFraction(m_data.progressValue);
    m_bar->setColor(Global::powerProgressColor);
    const QString texts[5] = {m_data.powerMark0, m_data.powerMark1, m_data.powerMark2,
                              m_data.powerMark3, m_data.powerMark4};
    for (std::size_t i = 0; i < m_marks.size(); ++i)
        setLabelText(m_marks[i], texts[i]);
}

StatisticsLine::StatisticsLine(const Data& data, int captionSize, std::uint32_t captionColor,
                               int valueSize, QWidget* parent)
    : QWidget(parent), m_data(data) {
    // The row has no spacing of its own, so the spaces in these texts separate the groups.
    static const QString captions[3] = {QStringLiteral("Min: "), QStringLiteral(" Max: "),
                                        QStringLiteral(" Avg: ")};
    static const QString names[3] = {QStringLiteral("Minimum"), QStringLiteral("Maximum"),
                                     QStringLiteral("Average")};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        QLabel* caption = plainLabel(Theme::font(captionSize), captionColor, this);
        caption->setText(captions[i]);
        m_captions[i] = caption;
        caption->setAccessibleName(names[i] + QStringLiteral(" caption"));
        row->addWidget(caption, 0, Qt::AlignBottom);
        m_values[i] = elidedLabel(Theme::font(valueSize), Theme::statisticsGreen, this);
        m_values[i]->setAccessibleName(names[i]);
        row->addWidget(m_values[i], 0, Qt::AlignBottom);
    }
}

void StatisticsLine::refresh() {
    // Each value gets a third of the room the captions leave; a longer one (a meter sending
    // absurd readings) is elided, the whole value in its tooltip.
    int room = contentsRect().width();
    for (const QLabel* caption : m_captions)
        room -= caption->sizeHint().width();
    // With 400 of width and captions of 30, 40 and 40, 290 remain and each value may take 96.
    // Captions wider than the line would make the room negative, hence the lower bound of 0.
    const int limit = std::max(0, room / int(m_values.size()));
    setFittedLabelText(m_values[0], m_data.minPowerText, limit);
    setFittedLabelText(m_values[1], m_data.maxPowerText, limit);
    // The two spaces keep the mean off the box's rounded edge.
    setFittedLabelText(m_values[2], m_data.avgPowerText + QStringLiteral("  "), limit);
}

// The limit for each value depends on the width, so the texts are fitted again without waiting for
// a new reading.
void StatisticsLine::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

ActionButtons::ActionButtons(int rightMargin, QWidget* parent) : QWidget(parent) {
    // The icons stand in the order of the Action enum, whose values index m_buttons.
    static constexpr char16_t icons[4] = {MaterialIcon::abc, MaterialIcon::restore,
                                          MaterialIcon::menuOpen, MaterialIcon::pause};
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, rightMargin, 0);
    row->setSpacing(8);
    row->addStretch(1);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        IconButton::Style style;
        // The buttons and their gaps take 72 + 3 * 70 + 3 * 8 = 306 pixels, to which the margins
        // are added.
        style.size = QSize(i == 0 ? 72 : 70, 65);
        style.radius = 12;
        style.background = Theme::card;
        m_buttons[i] = new IconButton(icons[i], style, this);
        row->addWidget(m_buttons[i]);
    }
    // Hold is absent here because refresh() sets its colour every time.
    m_buttons[Refresh]->setColor(Theme::refreshAmber);
    m_buttons[Zero]->setColor(Theme::primary);
    m_buttons[Clear]->setColor(Theme::primary);
    refresh();
}

// The cast relies on the constructor having installed a QHBoxLayout. Index 0 is before the
// stretch, so the widget stays left while the buttons stay right. The pointer is kept for
// focusOrder(), so the widget has to live as long as that may be called.
void ActionButtons::setLeading(QWidget* widget, int leftMargin) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    QMargins margins = row->contentsMargins();
    margins.setLeft(leftMargin);
    row->setContentsMargins(margins);
    row->insertWidget(0, widget, 0, Qt::AlignVCenter);
    m_leading = widget;
}

// findChildren() searches all levels and follows the order of the child lists, not positions on
// the screen, so the leading widget's controls should be created from left to right. The leading
// widget itself is not added.
QList<QWidget*> ActionButtons::focusOrder() const {
    QList<QWidget*> order;
    // The leading widget's controls come first: they are left of the buttons.
    if (m_leading)
        for (QWidget* child : m_leading->findChildren<QWidget*>())
            if (child->focusPolicy() & Qt::TabFocus)
                order.append(child);
    order.append(QList<QWidget*>(m_buttons.begin(), m_buttons.end()));
    return order;
}

void ActionButtons::refresh() {
    const S& s = S::current();
    m_buttons[Refresh]->setLabel(Global::meter().refreshLabel);
    m_buttons[Zero]->setLabel(s.zero());
    m_buttons[Clear]->setLabel(s.clear());
    m_buttons[Hold]->setLabel(s.hold());
    m_buttons[Hold]->setColor(colorHoldBt);
}

// Call this once: a second call would connect the buttons again and make each press act twice.
// `screen` and `controls` are captured by reference and must outlive the connections. Refresh rate
// and Clear act before the rebuild, so the rebuild shows their result.
void ActionButtons::wire(ScreenState& screen, Controls& controls,
                         std::function<void()> toggleHold) {
    connect(button(Refresh), &QAbstractButton::clicked, this, [&screen, &controls] {
        controls.cycleRefreshRate();
        screen.outerSetState();
    });
    connect(button(Zero), &QAbstractButton::clicked, this, [&controls] { controls.zero(); });
    connect(button(Clear), &QAbstractButton::clicked, this, [&screen, &controls] {
        controls.clearStatisticsAndChart();
        screen.outerSetState();
    });
    connect(button(Hold), &QAbstractButton::clicked, this, std::move(toggleHold));
}

namespace {
constexpr int kTopGap = 32; // room for the connect button over the title bar's edge
} // namespace

void layOutMeasuringBody(QWidget& body, QVBoxLayout& column, QWidget* box,
                         Qt::Alignment boxAlignment, int buttonsGap, ActionButtons* actions,
                         BusySpinner* spinner, WavelengthSelector* wavelength) {
    // With the Ignored policy the content's size hints don't count, so the body takes the size it
    // is given and can't force the window larger.
    body.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    column.addSpacing(kTopGap);
    column.addWidget(box, 0, boxAlignment);
    column.addSpacing(buttonsGap);
    column.addWidget(actions);
    // The spinner turns in the middle of the rest, beside the wavelength selector at its bottom
    // right rather than above it, so a low window still holds both.
    auto* rest = new QGridLayout;
    rest->setContentsMargins(0, 0, 0, 0);
    rest->addWidget(spinner, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    rest->addWidget(wavelength, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    column.addLayout(rest, 1);
}

int roomForBox(const QWidget& body, int buttonsGap, const ActionButtons& actions,
               const BusySpinner& spinner, const WavelengthSelector& wavelength) {
    const int rest = std::max(spinner.sizeHint().height(), wavelength.sizeHint().height());
    // Spinner and selector share one grid cell, so only the taller counts. With a body of 600, a
    // gap of 20, buttons of 65 and a rest of 60, the box gets 600 - 32 - 20 - 65 - 60 = 423; a
    // body of 150 would give -27, which becomes 0.
    return std::max(0, body.height() - kTopGap - buttonsGap - actions.sizeHint().height() - rest);
}

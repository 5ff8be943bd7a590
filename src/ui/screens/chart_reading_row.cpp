#include "screens/chart_reading_row.h"
#include "global.h"
#include "l10n.h"
#include "screens/home_colors.h"
#include "theme.h"
#include "widgets/icon_button.h"
#include "widgets/labels.h"
#include "widgets/material_icons.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

namespace {
constexpr std::uint32_t kCaptionGrey = 0xFF9E9E9E;
constexpr std::uint32_t kReadingColor = 0xFFF84200;
constexpr int kReadingSize = 18;
constexpr int kUnitSize = 14;
constexpr int kFlashSlotWidth = 20;

IconButton::Style accumulateStyle() {
    IconButton::Style style;
    style.size = QSize(100, 65);
    style.radius = 12;
    style.background = Theme::card;
    style.iconSize = 25;
    style.labelSize = 10;
    return style;
}
} // namespace

ChartReadingRow::ChartReadingRow(int rightMargin, QWidget* parent)
    : QWidget(parent), m_accumulate(new IconButton(MaterialIcon::addTask, accumulateStyle(), this)),
      m_caption(plainLabel(Theme::font(13), kCaptionGrey, this)), m_field(new QWidget(this)),
      m_reading(plainLabel(Theme::font(kReadingSize, QFont::Bold), kReadingColor, m_field)),
      m_unit(plainLabel(Theme::font(kUnitSize), Theme::unitOrange, m_field)),
      m_flash(plainLabel(Theme::iconFont(14), Theme::flashGreen, this)),
      m_hold(plainLabel(Theme::font(13), Theme::holdRed, this)) {
    m_caption->setAccessibleName(QStringLiteral("Current power"));
    m_reading->setAccessibleName(QStringLiteral("Power reading"));
    m_unit->setAccessibleName(QStringLiteral("Power unit"));
    m_flash->setAccessibleName(QStringLiteral("Data indicator"));
    // A fixed size: the indicator lights and goes out twice per display refresh, which then
    // repaints it without laying the row out again.
    m_flash->setFixedSize(kFlashSlotWidth, QFontMetrics(m_flash->font()).height());
    m_flash->setAlignment(Qt::AlignCenter);
    m_hold->setAccessibleName(QStringLiteral("Hold indicator"));
    m_hold->setText(QStringLiteral("Hold"));

    auto* field = new QHBoxLayout(m_field);
    field->setContentsMargins(0, 0, 0, 0);
    field->setSpacing(0);
    field->addStretch(1);
    field->addWidget(m_reading, 0, Qt::AlignBottom);
    field->addWidget(m_unit, 0, Qt::AlignBottom);
    // The field is 85 pixels, widened once to what "OverFlow" needs in the installed font, so
    // the row does not jump between readings.
    m_stableFieldWidth =
        std::max(kFieldWidth, fieldWidthFor(QStringLiteral("OverFlow"), QStringLiteral("mW")));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, rightMargin, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(m_accumulate);
    row->addSpacing(10);
    // Centred on one line; the field keeps its own height so reading and unit share a baseline.
    const QList<QWidget*> items{m_caption, m_field, m_flash, m_hold};
    for (QWidget* item : items)
        row->addWidget(item, 0, Qt::AlignVCenter);
    refresh();
}

int ChartReadingRow::fieldWidthFor(const QString& reading, const QString& unit) const {
    const qreal width = QFontMetricsF(m_reading->font()).horizontalAdvance(reading) +
                        QFontMetricsF(m_unit->font()).horizontalAdvance(QLatin1Char(' ') + unit);
    return int(std::ceil(width)) + 2;
}

void ChartReadingRow::refresh() {
    m_accumulate->setColor(colorAccumulateBt);
    m_accumulate->setLabel(S::current().accmulate());
    setLabelText(m_caption, S::current().currentPower());
    setFittedLabelText(m_reading, Global::powerDisplay);
    setLabelText(m_unit, QLatin1Char(' ') + Global::powerUnit);
    // A reading longer than expected widens the field rather than being cut. Measuring a text
    // shapes it, so the width is measured again only when the texts change.
    if (Global::powerDisplay != m_measuredReading || Global::powerUnit != m_measuredUnit) {
        m_measuredReading = Global::powerDisplay;
        m_measuredUnit = Global::powerUnit;
        m_measuredWidth = fieldWidthFor(m_measuredReading, m_measuredUnit);
    }
    const int width = std::max(m_stableFieldWidth, m_measuredWidth);
    if (m_field->minimumWidth() != width || m_field->maximumWidth() != width)
        m_field->setFixedWidth(width);
    setLabelText(m_flash, Global::hideFlash ? QString() : QString(QChar(MaterialIcon::flashOn)));
    m_hold->setVisible(Global::isHold);
}

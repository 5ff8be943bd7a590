#include "screens/chart_reading_row.h"
#include "global.h"
#include "l10n.h"
#include "screens/home_colors.h"
#include "theme.h"
#include "widgets/averaging_marker.h"
#include "widgets/icon_button.h"
#include "widgets/labels.h"
#include "widgets/material_icons.h"
#include "widgets/reading_texts.h"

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
constexpr int kButtonGap = 8; // as between the action buttons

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
    : QWidget(parent), m_mark(new IconButton(MaterialIcon::flag, accumulateStyle(), this)),
      m_accumulate(new IconButton(MaterialIcon::addTask, accumulateStyle(), this)),
      m_caption(plainLabel(Theme::font(13), kCaptionGrey, this)), m_field(new QWidget(this)),
      m_reading(plainLabel(Theme::font(kReadingSize, QFont::Bold), kReadingColor, m_field)),
      m_unit(plainLabel(Theme::font(kUnitSize), Theme::unitOrange, m_field)),
      m_flash(plainLabel(Theme::iconFont(14), Theme::flashGreen, this)),
      m_hold(plainLabel(Theme::font(13), Theme::holdRed, this)),
      m_averaging(new AveragingMarker(12, this)) {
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
    m_hold->setFixedSize(m_hold->sizeHint());
    QSizePolicy holdPolicy = m_hold->sizePolicy();
    holdPolicy.setRetainSizeWhenHidden(true);
    m_hold->setSizePolicy(holdPolicy);

    // The reading's slot holds the widest value, at least 85 pixels with the unit; the unit's
    // slot the widest unit. Both keep their sizes, so reading and unit never move.
    const int unitWidth = int(std::ceil(reading_texts::widest(
                              m_unit->font(), reading_texts::units(), QStringLiteral(" ")))) +
                          1;
    const int readingWidth = std::max(
        kFieldWidth - unitWidth,
        int(std::ceil(reading_texts::widest(m_reading->font(), reading_texts::values()))) + 2);
    m_reading->setFixedSize(readingWidth, QFontMetrics(m_reading->font()).height());
    m_reading->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_unit->setFixedWidth(unitWidth);
    m_unit->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    auto* field = new QHBoxLayout(m_field);
    field->setContentsMargins(0, 0, 0, 0);
    field->setSpacing(0);
    field->addWidget(m_reading, 0, Qt::AlignBottom);
    field->addWidget(m_unit, 0, Qt::AlignBottom);
    m_field->setFixedWidth(readingWidth + unitWidth);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, rightMargin, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // Left of Accumulate, where the row has room at any window size: the action buttons' row
    // under the box has none left at 800 x 600.
    row->addWidget(m_mark);
    row->addSpacing(kButtonGap);
    row->addWidget(m_accumulate);
    row->addSpacing(10);
    // Centred on one line; the field keeps its own height so reading and unit share a baseline.
    const QList<QWidget*> items{m_caption, m_field, m_flash, m_hold};
    for (QWidget* item : items)
        row->addWidget(item, 0, Qt::AlignVCenter);
    // Hidden it takes no room: without averaging the row is as it always was.
    m_averaging->setContentsMargins(6, 0, 0, 0);
    row->addWidget(m_averaging, 0, Qt::AlignVCenter);
    refresh();
}

void ChartReadingRow::showAveraging(const AveragingWindow& window) {
    m_averaging->refresh(window);
}

void ChartReadingRow::refresh() {
    m_mark->setColor(Theme::primary);
    m_mark->setLabel(S::current().mark());
    m_mark->setToolTip(S::current().markHint());
    m_accumulate->setColor(colorAccumulateBt);
    m_accumulate->setLabel(S::current().accmulate());
    setLabelText(m_caption, S::current().currentPower());
    // Every value the meter shows fits the slot; a longer payload is drawn smaller.
    if (m_reading->text() != Global::meter().powerDisplay) {
        const QFont font =
            reading_texts::shrunkToFit(Theme::font(kReadingSize, QFont::Bold),
                                       Global::meter().powerDisplay, m_reading->width() - 2);
        if (m_reading->font() != font)
            m_reading->setFont(font);
        m_reading->setText(Global::meter().powerDisplay);
    }
    setLabelText(m_unit, QLatin1Char(' ') + Global::meter().powerUnit);
    setLabelText(m_flash,
                 Global::meter().hideFlash ? QString() : QString(QChar(MaterialIcon::flashOn)));
    m_hold->setVisible(Global::meter().isHold);
}

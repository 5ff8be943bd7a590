#include "screens/reading_line.h"
#include "global.h"
#include "theme.h"
#include "widgets/averaging_marker.h"
#include "widgets/labels.h"
#include "widgets/material_icons.h"
#include "widgets/reading_texts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

namespace {
// The other parts keep their proportion to the 110-px digits.
constexpr qreal kUnitScale = 60.0 / ReadingLine::kReadingSize;
constexpr qreal kFlashScale = 40.0 / ReadingLine::kReadingSize;
constexpr qreal kFlashSlotScale = 20.0 / ReadingLine::kReadingSize;
constexpr qreal kHoldScale = 25.0 / ReadingLine::kReadingSize;
constexpr qreal kGapScale = 15.0 / ReadingLine::kReadingSize;
constexpr qreal kAveragingScale = 18.0 / ReadingLine::kReadingSize;
constexpr int kSmallestSize = 20;
const QString kHold = QStringLiteral("Hold");

int scaled(qreal scale, int pixelSize) {
    return std::max(1, int(std::lround(scale * pixelSize)));
}

bool hasTabularDigits(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero))
            return false;
    return true;
}

// Digits of equal width keep the reading from jittering as it changes. Qt 6.4 cannot switch on
// the font's tabular-figures feature, so a font whose digits are not tabular already gives way
// to the system's fixed-pitch font.
const QFont& baseReadingFont() {
    static const QFont font = [] {
        QFont candidate = Theme::font(ReadingLine::kReadingSize, QFont::Bold);
        candidate.setKerning(false);
        if (hasTabularDigits(candidate))
            return candidate;
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPixelSize(ReadingLine::kReadingSize);
        fixed.setWeight(QFont::Bold);
        fixed.setKerning(false);
        return fixed;
    }();
    return font;
}

// Bold glyphs may reach a little past their advance; keep them off the slot's edge.
int slotWidth(int pixelSize) {
    const qreal safety = 4.0 * pixelSize / ReadingLine::kReadingSize;
    const qreal widest =
        reading_texts::widest(ReadingLine::readingFont(pixelSize), reading_texts::values());
    return std::max(
        int(std::ceil(ReadingLine::kSlotWidth * pixelSize / qreal(ReadingLine::kReadingSize))),
        int(std::ceil(widest + safety)));
}

int unitSlotWidth(int pixelSize) {
    const QFont font = Theme::font(scaled(kUnitScale, pixelSize));
    return int(std::ceil(reading_texts::widest(font, reading_texts::units(), QStringLiteral(" "))));
}

int holdSlotWidth(int pixelSize) {
    return int(std::ceil(
        QFontMetricsF(Theme::font(scaled(kHoldScale, pixelSize))).horizontalAdvance(kHold)));
}
} // namespace

QFont ReadingLine::readingFont(int pixelSize) {
    QFont font = baseReadingFont();
    font.setPixelSize(pixelSize);
    return font;
}

int ReadingLine::lineWidth(int pixelSize) {
    return slotWidth(pixelSize) + scaled(kGapScale, pixelSize) + unitSlotWidth(pixelSize) +
           scaled(kFlashSlotScale, pixelSize) + holdSlotWidth(pixelSize);
}

ReadingLine::ReadingLine(QWidget* parent)
    : QWidget(parent), m_reading(plainLabel(baseReadingFont(), Global::powerDigitalColor, this)),
      m_unit(plainLabel(Theme::font(60), Theme::unitOrange, this)),
      m_flash(plainLabel(Theme::iconFont(40), Theme::flashGreen, this)),
      m_hold(plainLabel(Theme::font(25), Theme::holdRed, this)),
      m_averaging(new AveragingMarker(18, this)) {
    m_reading->setAccessibleName(QStringLiteral("Power reading"));
    m_reading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_unit->setAccessibleName(QStringLiteral("Power unit"));
    m_unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The flash glyph's ink is narrower than its box; centred, it fits a slot of half its size.
    m_flash->setAccessibleName(QStringLiteral("Data indicator"));
    m_flash->setAlignment(Qt::AlignCenter);
    m_hold->setAccessibleName(QStringLiteral("Hold indicator"));
    m_hold->setText(kHold);
    // Hidden, the marker keeps its place: the line does not move when Hold comes and goes.
    QSizePolicy holdPolicy = m_hold->sizePolicy();
    holdPolicy.setRetainSizeWhenHidden(true);
    m_hold->setSizePolicy(holdPolicy);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(m_reading);
    row->addSpacing(scaled(kGapScale, kReadingSize));
    row->addWidget(m_unit);
    row->addWidget(m_flash);
    row->addWidget(m_hold);
    row->addStretch(1);
    // Under the unit, out of the row: the line keeps its sizes whether it shows or not.
    m_averaging->followBelow(m_unit);
    applySize(kReadingSize);
    refresh();
}

void ReadingLine::showAveraging(const AveragingWindow& window) {
    m_averaging->refresh(window);
}

void ReadingLine::fitWidth(int width) {
    if (width == m_fittedWidth)
        return;
    m_fittedWidth = width;
    int size = kReadingSize;
    while (size > kSmallestSize && lineWidth(size) > width)
        --size;
    applySize(size);
}

void ReadingLine::applySize(int pixelSize) {
    if (pixelSize == m_pixelSize)
        return;
    m_pixelSize = pixelSize;
    const QFont digits = readingFont(pixelSize);
    m_reading->setFont(digits);
    m_reading->setFixedSize(slotWidth(pixelSize), int(std::ceil(QFontMetricsF(digits).height())));
    m_unit->setFont(Theme::font(scaled(kUnitScale, pixelSize)));
    m_unit->setFixedWidth(unitSlotWidth(pixelSize));
    m_flash->setFont(Theme::iconFont(scaled(kFlashScale, pixelSize)));
    m_flash->setFixedWidth(scaled(kFlashSlotScale, pixelSize));
    m_hold->setFont(Theme::font(scaled(kHoldScale, pixelSize)));
    m_hold->setFixedWidth(holdSlotWidth(pixelSize));
    m_averaging->setPixelSize(std::max(10, scaled(kAveragingScale, pixelSize)));
    // The gap between the digits and the unit (the row's third item) keeps its proportion too.
    if (QLayout* row = layout()) {
        row->itemAt(2)->spacerItem()->changeSize(scaled(kGapScale, pixelSize), 0);
        row->invalidate();
    }
    // The shown reading takes the new size too.
    m_reading->setText(QString());
    refresh();
}

void ReadingLine::refresh() {
    const QString& text = Global::meter().powerDisplay;
    // Every value the meter shows fits the slot at the line's size; only a payload longer than
    // those is drawn smaller, so that it still shows whole.
    if (m_reading->text() != text) {
        const QFont font =
            reading_texts::shrunkToFit(readingFont(m_pixelSize), text, m_reading->width() - 1);
        if (m_reading->font() != font)
            m_reading->setFont(font);
        m_reading->setText(text);
    }
    setLabelColor(m_reading, Global::powerDigitalColor);
    setLabelText(m_unit, QLatin1Char(' ') + Global::meter().powerUnit);
    setLabelText(m_flash,
                 Global::meter().hideFlash ? QString() : QString(QChar(MaterialIcon::flashOn)));
    m_hold->setVisible(Global::meter().isHold);
}

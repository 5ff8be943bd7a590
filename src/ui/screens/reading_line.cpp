#include "screens/reading_line.h"
#include "global.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/material_icons.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

namespace {
constexpr int kUnitSize = 60;
constexpr int kFlashSlotWidth = 20;
constexpr int kFlashSize = 40;
constexpr int kHoldSize = 25;
constexpr int kGap = 15;
// Bold glyphs may reach a little past their advance; keep them off the slot's edge.
constexpr qreal kSlotSafety = 4;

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
} // namespace

QFont ReadingLine::readingFont(const QString& text) {
    QFont font = baseReadingFont();
    const qreal room = kSlotWidth - kSlotSafety;
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance <= room)
        return font;
    int size = std::max(8, int(std::floor(kReadingSize * room / advance)));
    font.setPixelSize(size);
    while (size > 8 && QFontMetricsF(font).horizontalAdvance(text) > room)
        font.setPixelSize(--size);
    return font;
}

ReadingLine::ReadingLine(QWidget* parent)
    : QWidget(parent), m_reading(plainLabel(baseReadingFont(), Global::powerDigitalColor, this)),
      m_unit(plainLabel(Theme::font(kUnitSize), Theme::unitOrange, this)),
      m_flash(plainLabel(Theme::iconFont(kFlashSize), Theme::flashGreen, this)),
      m_hold(plainLabel(Theme::font(kHoldSize), Theme::holdRed, this)) {
    m_reading->setAccessibleName(QStringLiteral("Power reading"));
    m_reading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The height of the full-size reading, so a shrunken font does not move the line.
    m_reading->setFixedSize(kSlotWidth, int(std::ceil(QFontMetricsF(baseReadingFont()).height())));
    m_unit->setAccessibleName(QStringLiteral("Power unit"));
    // The flash glyph's ink is narrower than its 40-px box; centred, it fits the 20-px slot.
    m_flash->setAccessibleName(QStringLiteral("Data indicator"));
    m_flash->setFixedWidth(kFlashSlotWidth);
    m_flash->setAlignment(Qt::AlignCenter);
    m_hold->setAccessibleName(QStringLiteral("Hold indicator"));
    m_hold->setText(QStringLiteral("Hold"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(m_reading);
    row->addSpacing(kGap);
    row->addWidget(m_unit);
    row->addWidget(m_flash);
    row->addWidget(m_hold);
    row->addStretch(1);
    refresh();
}

void ReadingLine::refresh() {
    const QFont font = readingFont(Global::powerDisplay);
    if (m_reading->font() != font)
        m_reading->setFont(font);
    setLabelColor(m_reading, Global::powerDigitalColor);
    setLabelText(m_reading, Global::powerDisplay);
    setLabelText(m_unit, QLatin1Char(' ') + Global::powerUnit);
    setLabelText(m_flash, Global::hideFlash ? QString() : QString(QChar(MaterialIcon::flashOn)));
    m_hold->setVisible(Global::isHold);
}

/*
 * Turns one Look into a two-line chip. setLook stores it, sets the cursor, tooltip and accessible
 * texts, and asks for a new layout where the smallest width may differ. paintEvent then draws the
 * box, the mark, the name and the reading, taking both texts from shownName and shownReading,
 * which fit them to the present width. Size hints and painting use the same two fonts, so a font
 * change carries through to both.
 */
#include "widgets/meter_chip.h"
#include "global.h"
#include "theme.h"
#include "widgets/button_box.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kPadding = 10;
// The dot and its gap also set the slot of the "ƒ" mark, so names start at 10 + 8 + 6 = 24 with
// either mark.
constexpr int kDot = 8;
constexpr int kDotGap = 6;
constexpr qreal kRadius = 8;
constexpr int kNameSize = 11;
constexpr int kReadingSize = 14;
// Shown: the orange of the switches that are on, as a veil with a full-colour edge.
constexpr std::uint32_t kShownBackground = 0x4DD26900;
constexpr std::uint32_t kShownBorder = Theme::secondaryContainer;
constexpr std::uint32_t kBackground = 0x14FFFFFF;
constexpr std::uint32_t kBorder = Theme::white24;
// A derived channel: a violet edge and mark, apart from the meters' grey and orange.
constexpr std::uint32_t kDerivedBorder = 0x80A0A0F0;
constexpr std::uint32_t kDerivedMark = 0xFFB4B4FF;
const QString kDerivedGlyph = QStringLiteral("ƒ");

QFont nameFont() {
    return Theme::font(kNameSize);
}
QFont readingFont() {
    return Theme::font(kReadingSize, QFont::Medium);
}
} // namespace

MeterChip::MeterChip(QWidget* parent) : QAbstractButton(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the chip when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
}

void MeterChip::setLook(const Look& look) {
    // Compares every field of Look: a field added there but not here would be ignored when it
    // alone changes.
    if (look.name == m_look.name && look.reading == m_look.reading &&
        look.linkState == m_look.linkState && look.linkColor == m_look.linkColor &&
        look.shown == m_look.shown && look.derived == m_look.derived &&
        look.shorterReadings == m_look.shorterReadings)
        return;
    // Both flags need the old look, so they are taken before m_look is overwritten.
    const bool kindChanged = look.derived != m_look.derived;
    const bool readingChanged = look.reading != m_look.reading;
    m_look = look;
    // A channel is not a meter to show: no hand over it.
    if (kindChanged)
        setCursor(look.derived ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // A meter's smallest width follows its reading.
    if (kindChanged || (readingChanged && !look.derived))
        updateGeometry();
    setAccessibleName(look.name);
    setAccessibleDescription(look.reading + QStringLiteral(", ") + look.linkState);
    // A channel's value may be cut in the chip: the tooltip has all of it.
    setToolTip(look.derived ? look.name + QLatin1Char('\n') + look.reading + QLatin1Char('\n') +
                                  look.linkState
                            : look.name + QLatin1Char('\n') + look.linkState);
    update();
}

// Width left between the side paddings: 80 for a chip 100 wide, and 0 rather than negative for one
// under 20.
int MeterChip::textWidth() const {
    return std::max(0, width() - 2 * kPadding);
}

QString MeterChip::shownName() const {
    return QFontMetrics(nameFont())
        .elidedText(m_look.name, Qt::ElideRight, std::max(0, textWidth() - kDot - kDotGap));
}

// Takes the first text that fits, from the full reading down. With 80 pixels for text, a reading
// 95 wide and shorter ones of 85, 70 and 60, the one of 70 is returned.
QString MeterChip::shownReading() const {
    const QFontMetrics metrics(readingFont());
    if (metrics.horizontalAdvance(m_look.reading) <= textWidth())
        return m_look.reading;
    for (const QString& shorter : m_look.shorterReadings)
        if (metrics.horizontalAdvance(shorter) <= textWidth())
            return shorter;
    // Nothing fits, so the shortest text is elided. The list is empty for a meter, and last() must
    // not be called on an empty list.
    const QString& shortest =
        m_look.shorterReadings.isEmpty() ? m_look.reading : m_look.shorterReadings.last();
    return metrics.elidedText(shortest, Qt::ElideRight, textWidth());
}

QSize MeterChip::sizeHint() const {
    // Room for a name of a dozen characters or the widest reading, whichever is wider.
    const int name = QFontMetrics(nameFont()).horizontalAdvance(QStringLiteral("KV2403150042"));
    // A channel's value has up to ten digits.
    const int reading = QFontMetrics(readingFont())
                            .horizontalAdvance(m_look.derived ? QStringLiteral("-12345.67891 mW")
                                                              : QStringLiteral("OverFlow dBm"));
    // Only the name shares its line with the mark: a name 90 wide needs 104, so beside a reading
    // of 100 the hint is 20 + 104 = 124.
    return {2 * kPadding + std::max(kDot + kDotGap + name, reading), kHeight};
}

QSize MeterChip::minimumSizeHint() const {
    const QFontMetrics metrics(readingFont());
    // A channel's value in two digits; a meter's whole reading.
    const int reading = m_look.derived
                            ? metrics.horizontalAdvance(QStringLiteral("-1.5 dB"))
                            : std::max(metrics.horizontalAdvance(QStringLiteral("0.000 mW")),
                                       metrics.horizontalAdvance(m_look.reading));
    return {2 * kPadding + reading, kHeight};
}

void MeterChip::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(*this, event))
        QAbstractButton::keyPressEvent(event);
}

void MeterChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The shown state is tested before the derived one, so its border would win if a look had both
    // set.
    paintButtonBox(painter, *this, kRadius, m_look.shown ? kShownBackground : kBackground,
                   m_look.shown ? kShownBorder : (m_look.derived ? kDerivedBorder : kBorder));

    const int half = height() / 2;
    // At the height of 34, half is 17: the name takes y 3 to 17 and the reading's slot starts at
    // 16, one pixel higher than the name's ends.
    const QRect nameLine(kPadding + kDot + kDotGap, 3, textWidth() - kDot - kDotGap, half - 3);
    if (m_look.derived) {
        painter.setFont(Theme::font(kReadingSize, QFont::Bold));
        painter.setPen(Theme::color(kDerivedMark));
        painter.drawText(
            QRect(kPadding - 2, nameLine.top() - 2, kDot + kDotGap, nameLine.height() + 2),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, kDerivedGlyph);
    } else {
        // Without a pen the dot keeps its exact size; an outline would widen it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(m_look.linkColor));
        // The centre of the name line is rounded down to 9, so the dot's top is 9 - 4 + 0.5 = 5.5.
        painter.drawEllipse(QRectF(kPadding, nameLine.center().y() - kDot / 2.0 + 0.5, kDot, kDot));
    }

    painter.setFont(nameFont());
    painter.setPen(Theme::color(m_look.shown ? Theme::primary : Theme::white70));
    painter.drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName());

    painter.setFont(readingFont());
    painter.setPen(Theme::color(Global::powerDigitalColor));
    painter.drawText(QRect(kPadding, half - 1, textWidth(), height() - half - 2),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownReading());
}

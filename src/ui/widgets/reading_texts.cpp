/*
 * Supplies sample texts and measures them, so that a caller can reserve a slot wide enough for
 * each of them. shrunkToFit() handles a text that is still too wide by reducing the font.
 */
#include "widgets/reading_texts.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace reading_texts {

const QStringList& values() {
    static const QStringList texts{QStringLiteral("OverFlow"), QStringLiteral("-88.88"),
                                   QStringLiteral("8888.88"),  QStringLiteral("---- "),
                                   QStringLiteral("----"),     QStringLiteral("---")};
    return texts;
}

const QStringList& units() {
    static const QStringList texts{QStringLiteral("mW"), QStringLiteral("W"), QStringLiteral("dBm"),
                                   QStringLiteral("dB"), QStringLiteral("%"), QStringLiteral("-")};
    return texts;
}

qreal widest(const QFont& font, const QStringList& texts, const QString& prefix) {
    const QFontMetricsF metrics(font);
    qreal width = 0;
    for (const QString& text : texts)
        width = std::max(width, metrics.horizontalAdvance(prefix + text));
    return width;
}

QFont shrunkToFit(QFont font, const QString& text, qreal width) {
    constexpr int kSmallest = 6;
    // pixelSize() is -1 for a font sized in points; such a font comes back unchanged.
    int size = font.pixelSize();
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance <= width || size <= kSmallest)
        return font;
    // Width grows roughly with size, so the ratio gives a first guess: size 40 with advance 200
    // and width 150 gives 30.
    size = std::max(kSmallest, int(std::floor(size * width / advance)));
    font.setPixelSize(size);
    // Glyph widths do not scale exactly, so the guess may still be too wide. At size 6 the loop
    // stops even if the text does not fit.
    while (size > kSmallest && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(--size);
    return font;
}

} // namespace reading_texts

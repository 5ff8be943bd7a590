/*
 * Measures and draws texts from a cache of shaped glyphs kept per font. layout() and begin()
 * select the font's entry, and draw() uses whichever was selected last. So begin() must come
 * before draw(), with no layout() in another font between them.
 */
#include "chart/text_painter.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>

QSizeF TextPainter::layout(const QString& text, const Style& style) {
    _useFont(style.font);
    return _text(text).size;
}

void TextPainter::begin(QPainter& canvas, const Style& style) {
    _useFont(style.font);
    canvas.setFont(m_current->font);
    canvas.setPen(style.color);
}

void TextPainter::draw(QPainter& canvas, const QString& text, QPointF topLeft) {
    canvas.drawStaticText(topLeft, _text(text).glyphs);
}

void TextPainter::_useFont(const QFont& font) {
    if (m_current && m_current->font == font)
        return;
    const auto kept = std::find_if(m_fonts.begin(), m_fonts.end(),
                                   [&font](const FontTexts& entry) { return entry.font == font; });
    if (kept != m_fonts.end()) {
        // The pointer stays valid while fonts are added, because list elements do not move.
        m_current = &*kept;
        return;
    }
    // Labels and titles use two fonts; more only come and go with style changes.
    constexpr std::size_t kMaxFonts = 4;
    // Clearing leaves m_current dangling until the assignment below replaces it.
    if (m_fonts.size() >= kMaxFonts)
        m_fonts.clear();
    m_current = &m_fonts.emplace_back(FontTexts{font, QFontMetricsF(font), {}});
}

// Needs a font selected by _useFont(). The reference holds only until the next insertion or
// clearing, so callers use it at once.
const TextPainter::Text& TextPainter::_text(const QString& text) {
    // Each axis length and range brings its own numbers; a bound keeps a long session from
    // collecting all of them.
    constexpr qsizetype kMaxTexts = 256;
    QHash<QString, Text>& texts = m_current->texts;
    auto found = texts.constFind(text);
    if (found != texts.constEnd())
        return *found;
    // The current font's texts are dropped together; those still in use are shaped again when next
    // asked for.
    if (texts.size() >= kMaxTexts)
        texts.clear();
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    QStaticText glyphs(text);
    glyphs.setTextFormat(Qt::PlainText);
    glyphs.setTextOption(option);
    return *texts.insert(text, {glyphs, QSizeF(m_current->metrics.horizontalAdvance(text),
                                               m_current->metrics.height())});
}

#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPointF>
#include <QSizeF>
#include <QStaticText>
#include <QString>
#include <list>

class QPainter;

// Lays out single-line texts, left to right, and draws them. Widths are the font's advances and
// heights its line height, so a text drawn at its top-left corner sits exactly in the rectangle
// its layout reported. The chart shows the same few numbers and titles frame after frame, so each
// text is shaped once per font and kept.
class TextPainter {
public:
    struct Style {
        QFont font;
        QColor color;
    };

    // The size text takes in style's font.
    QSizeF layout(const QString& text, const Style& style);
    // Sets canvas up for texts in style; draw() then draws them.
    void begin(QPainter& canvas, const Style& style);
    void draw(QPainter& canvas, const QString& text, QPointF topLeft);

private:
    struct Text {
        QStaticText glyphs;
        QSizeF size;
    };
    void _useFont(const QFont& font);
    const Text& _text(const QString& text);

    // The kept texts of one font (labels and titles have one each), with the font and its
    // metrics kept too for the glyphs they have already looked up.
    struct FontTexts {
        QFont font;
        QFontMetricsF metrics;
        QHash<QString, Text> texts;
    };
    std::list<FontTexts> m_fonts;
    FontTexts* m_current = nullptr;
};

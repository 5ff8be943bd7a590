/*
 * Gives the application its style and colours, and hands out the fonts for text and icons.
 * Applying the theme installs the style, then the palette, then loads the icon font, whose family
 * name is kept for later icon requests. The fonts need a running QApplication.
 */
#include "theme.h"
#include "widgets/focus_frame.h"
#include "widgets/focus_style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcTheme, "korva.ui.theme")

namespace Theme {
namespace {
// Empty until the first load attempt, which makes it double as the "already tried" mark.
QString& iconFamily() {
    static QString family;
    return family;
}

void loadIconFont() {
    if (!iconFamily().isEmpty())
        return;
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf"));
    // A font that failed to load has no families, so this one check covers a bad id too.
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCWarning(lcTheme) << "the Material Icons font could not be loaded; icons are missing";
        // Storing a name even on failure stops later calls from trying again and repeating the
        // warning.
        iconFamily() = QStringLiteral("Material Icons");
        return;
    }
    iconFamily() = families.first();
}
} // namespace

// Starts from the dialog's own palette, so only the window colour changes.
void useDialogBackground(QWidget& dialog) {
    QPalette palette = dialog.palette();
    palette.setColor(QPalette::Window, color(dialogBackground));
    dialog.setPalette(palette);
    dialog.setAutoFillBackground(true);
}

void apply(QApplication& app) {
    app.setStyle(new FocusFrameStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    FocusFrame::clearOnMousePress();
    QPalette palette;
    palette.setColor(QPalette::Window, color(background));
    palette.setColor(QPalette::WindowText, color(primary));
    palette.setColor(QPalette::Base, color(card));
    palette.setColor(QPalette::AlternateBase, color(dialogBackground));
    palette.setColor(QPalette::Text, color(primary));
    palette.setColor(QPalette::Button, color(dialogBackground));
    palette.setColor(QPalette::ButtonText, color(primary));
    palette.setColor(QPalette::Highlight, color(secondaryContainer));
    palette.setColor(QPalette::HighlightedText, color(0xFFFFFFFF));
    palette.setColor(QPalette::ToolTipBase, color(dialogBackground));
    palette.setColor(QPalette::ToolTipText, color(primary));
    palette.setColor(QPalette::PlaceholderText, color(white38));
    // Setting a colour without a group fills all groups, so the disabled colours must come after
    // the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, color(white38));
    palette.setColor(QPalette::Disabled, QPalette::Text, color(white38));
    app.setPalette(palette);
    loadIconFont();
}

QFont font(int pixelSize, int weight) {
    QFont f = QApplication::font();
    // Latin text and figures in one face whatever the language (a CJK system font would
    // otherwise take over the digits, without a bold weight); Chinese falls back to a CJK face.
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Noto Sans CJK SC"), f.family()});
    // Sized in pixels rather than points, so the size doesn't vary with the screen's reported DPI.
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

QFont iconFont(int pixelSize) {
    // Loads on demand, so an icon font requested before the theme is applied still gets the right
    // family.
    loadIconFont();
    QFont f(iconFamily());
    f.setPixelSize(pixelSize);
    // Without merging, a glyph the icon font lacks is not borrowed from some other font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}
} // namespace Theme

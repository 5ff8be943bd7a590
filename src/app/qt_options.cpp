/*
 * Recognises the options Qt reads for itself by looking them up in one table, which both the
 * filter and the help text use. withoutQtOptions() drops each match, with its value where one
 * follows, so that the program's own parser does not reject it as unknown. An option missing from
 * the table stays in the list and reaches that parser.
 */
#include "qt_options.h"

#include <array>

namespace {
struct QtOption {
    // Without dashes, as qtOption() compares it after stripping them.
    const char* name;
    // True when the value may be the next argument, which must then be dropped as well.
    bool takesValue;
    const char* help;
};

// Documented with QGuiApplication and QApplication (X11: -display, -geometry).
constexpr std::array kQtOptions{
    QtOption{"platform", true, "the platform plugin, such as xcb, wayland or offscreen"},
    QtOption{"platformpluginpath", true, "where platform plugins are looked for"},
    QtOption{"platformtheme", true, "the platform theme"},
    QtOption{"plugin", true, "an additional input plugin"},
    QtOption{"qmljsdebugger", false, "the QML debugger (its value after =)"},
    QtOption{"qwindowgeometry", true, "the first window's geometry"},
    QtOption{"qwindowicon", true, "the windows' icon"},
    QtOption{"qwindowtitle", true, "the first window's title"},
    QtOption{"reverse", false, "right-to-left layout"},
    QtOption{"session", true, "the session to restore"},
    QtOption{"display", true, "the X11 display"},
    QtOption{"geometry", true, "the first window's geometry (X11)"},
    QtOption{"style", true, "the widget style"},
    QtOption{"stylesheet", true, "a style sheet file"},
    QtOption{"widgetcount", false, "print the number of widgets left at the end"},
};

// The Qt option `argument` names ("-platform", "--platform", "-style=Fusion"), if any.
const QtOption* qtOption(const QString& argument) {
    if (!argument.startsWith(QLatin1Char('-')))
        return nullptr;
    // Strips one or two dashes and then anything from the first "=": "--style=Fusion" becomes
    // "style".
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    name = name.section(QLatin1Char('='), 0, 0);
    for (const QtOption& option : kQtOptions) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}
} // namespace

QStringList qt_options::programArguments(int argc, char** argv) {
    QStringList arguments{QStringLiteral("korva-laserpower")};
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

QStringList qt_options::withoutQtOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--")) { // the rest are no options
            kept += arguments.mid(i);
            break;
        }
        // The first entry is the program's name and is kept whatever it looks like.
        const QtOption* option = i > 0 ? qtOption(argument) : nullptr;
        if (!option) {
            kept.append(argument);
            continue;
        }
        // "-style Fusion" drops two arguments, "-style=Fusion" only one. If the value is missing
        // at the end, the index just passes the end and the loop stops.
        if (option->takesValue && !argument.contains(QLatin1Char('=')))
            ++i; // its value
    }
    return kept;
}

QString qt_options::help() {
    QString text = QStringLiteral("\nQt's own options, handed on to the window:\n");
    for (const QtOption& option : kQtOptions) {
        const QString name = QStringLiteral("-%1%2").arg(
            QLatin1String(option.name), option.takesValue ? QStringLiteral(" <value>") : QString());
        // The negative width pads on the right to 31 columns; the longest entry,
        // "-platformpluginpath <value>", takes 27.
        text += QStringLiteral("  %1%2\n").arg(name, -31).arg(QLatin1String(option.help));
    }
    return text;
}

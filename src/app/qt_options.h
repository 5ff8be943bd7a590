#pragma once
#include <QString>
#include <QStringList>

// The command-line options that Qt's window classes (QGuiApplication, QApplication) read
// themselves, such as -platform offscreen or -style Fusion. The program's own options are
// checked before any of those classes exists (so that a mistake needs no display); these are
// left out of that check and handed on untouched.
namespace qt_options {
// The program's arguments from main(); argv[0] becomes the program's installed name.
[[nodiscard]] QStringList programArguments(int argc, char** argv);
// `arguments` without Qt's own window options (with their values).
[[nodiscard]] QStringList withoutQtOptions(const QStringList& arguments);
// The lines that --help-all adds to --help.
[[nodiscard]] QString help();
} // namespace qt_options

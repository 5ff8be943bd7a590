/*
 * Takes over Qt's message output and writes the lines to standard error, except in verbose mode
 * through a filter that may hold repeats back. handle() runs on whichever thread logged, so the
 * shared Console is used under its mutex. installConsole() sets that state up before it installs
 * the handler, and flushConsole() prints what is still held.
 */
#include "console_output.h"
#include "console_repeats.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <cstdio>
#include <memory>

namespace {
struct Console {
    QMutex mutex; // lines may come from other threads (the MQTT client's)
    QElapsedTimer sinceStart;
    std::unique_ptr<ConsoleRepeats> repeats; // null: every line is printed
};

Console& console() {
    // Never destroyed: a thread of the MQTT client may still log while the program ends.
    static Console* const instance = new Console;
    return *instance;
}

void print(QtMsgType type, const QString& category, const QString& text) {
    const QByteArray name = category.toUtf8();
    // The context keeps only a pointer to the name's bytes, so `name` must live until the line is
    // formatted.
    const QMessageLogContext context(nullptr, 0, nullptr, name.constData());
    const QString line = qFormatLogMessage(type, context, text);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString category = QString::fromUtf8(context.category ? context.category : "default");
    Console& c = console();
    // Held while printing too, so a summary and the line after it are not split by another
    // thread's line.
    const QMutexLocker lock(&c.mutex);
    if (!c.repeats) {
        print(type, category, message);
        return;
    }
    // One message may give several lines or none. The line that is the message itself keeps its
    // type; others, such as summaries, are printed as info.
    for (const ConsoleRepeats::Line& line : c.repeats->pass(category, message))
        print(line.text == message && line.category == category ? type : QtInfoMsg, line.category,
              line.text);
}
} // namespace

void installConsole(ConsoleLevel level) {
    Console& c = console();
    {
        const QMutexLocker lock(&c.mutex);
        // Started before the filter is made, which reads this clock; the pointer it keeps stays
        // valid because the Console is never destroyed.
        c.sinceStart.start();
        if (level == ConsoleLevel::Verbose)
            c.repeats.reset();
        else
            c.repeats = std::make_unique<ConsoleRepeats>(
                [timer = &c.sinceStart] { return timer->elapsed(); });
    }
    // Normal sets no filter rules.
    if (level == ConsoleLevel::Quiet)
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    else if (level == ConsoleLevel::Verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("korva.*.debug=true"));
    qInstallMessageHandler(&handle);
}

void flushConsole() {
    Console& c = console();
    const QMutexLocker lock(&c.mutex);
    if (!c.repeats)
        return;
    for (const ConsoleRepeats::Line& line : c.repeats->flush())
        print(QtInfoMsg, line.category, line.text);
}

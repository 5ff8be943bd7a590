/*
 * Swaps in a Qt message handler for its lifetime and stores what arrives as searchable text lines.
 * The handler is a plain function without an object, so it reaches the capture through the static
 * s_active. Keep one instance alive at a time, because they would share that pointer.
 */
#pragma once
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// Collects the console lines written while it lives (and keeps them off the test output).
class ConsoleCapture {
public:
    ConsoleCapture() {
        QLoggingCategory::setFilterRules(QStringLiteral("korva.*=true"));
        // Set before the handler is installed, so the first message already finds its target.
        s_active = this;
        m_previous = qInstallMessageHandler(&ConsoleCapture::handle);
    }
    ~ConsoleCapture() {
        // The earlier handler returns before s_active is cleared, so later messages go there.
        qInstallMessageHandler(m_previous);
        s_active = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // How many captured lines contain `text`.
    [[nodiscard]] qsizetype count(const QString& text) const {
        // Counts lines, not occurrences: a line holding the text twice adds one.
        qsizetype n = 0;
        for (const QString& line : lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    [[nodiscard]] bool contains(const QString& text) const { return count(text) > 0; }

    QStringList lines; // "category: message"

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (s_active)
            s_active->lines.append(QString::fromUtf8(context.category ? context.category : "") +
                                   QStringLiteral(": ") + message);
    }
    static inline ConsoleCapture* s_active = nullptr;
    QtMessageHandler m_previous = nullptr;
};

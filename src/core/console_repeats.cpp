/*
 * Thins out repeating console messages by counting them per kind, each kind with its own time
 * window. pass() first closes the windows that have run out, then looks up the message's kind and
 * either prints the message or counts it as held back. No timer runs here, so a summary comes out
 * only when some later message calls pass(), or at flush().
 */
#include "console_repeats.h"

namespace {
// The message with every run of digits as one '#': "keeping 120 bytes" and "keeping 130 bytes"
// are the same kind of message.
QString kindKey(const QString& category, const QString& message) {
    QString key = category;
    // The separator keeps category "a" with text "bc" apart from "ab" with "c".
    key += QLatin1Char('\x1f');
    key.reserve(key.size() + message.size());
    bool inDigits = false;
    for (const QChar c : message) {
        const bool digit = c.isDigit();
        if (!digit)
            key += c;
        else if (!inDigits)
            key += QLatin1Char('#');
        inDigits = digit;
    }
    return key;
}
} // namespace

ConsoleRepeats::ConsoleRepeats(std::function<qint64()> clock, qint64 windowMs, int shownPerWindow)
    : m_clock(std::move(clock)), m_windowMs(windowMs), m_shownPerWindow(shownPerWindow) {}

QList<ConsoleRepeats::Line> ConsoleRepeats::pass(const QString& category, const QString& message) {
    const qint64 now = m_clock();
    QList<Line> out;
    // Before the lookup, because it may reopen this message's own kind, and so that summaries
    // print ahead of the message.
    summariseEnded(now, out);
    const QString key = kindKey(category, message);
    auto it = m_kinds.find(key);
    if (it == m_kinds.end()) {
        if (m_kinds.size() >= kMaxKinds) {
            // Forget the kinds with nothing held back; they print as new if they come again.
            for (auto old = m_kinds.begin(); old != m_kinds.end();)
                old = old->heldBack == 0 ? m_kinds.erase(old) : std::next(old);
        }
        it = m_kinds.insert(key, Kind{now, 0, 0, category, QString()});
    }
    Kind& kind = *it;
    kind.lastMessage = message;
    if (kind.shown < m_shownPerWindow) {
        ++kind.shown;
        out << Line{category, message};
    } else {
        ++kind.heldBack;
    }
    return out;
}

QList<ConsoleRepeats::Line> ConsoleRepeats::flush() {
    QList<Line> out;
    for (Kind& kind : m_kinds) {
        if (kind.heldBack > 0)
            out << summary(kind);
        // Zeroed so that a second flush or the window's end does not report the same repeats
        // again.
        kind.heldBack = 0;
    }
    return out;
}

void ConsoleRepeats::summariseEnded(qint64 now, QList<Line>& out) {
    for (auto it = m_kinds.begin(); it != m_kinds.end(); ++it) {
        Kind& kind = *it;
        if (now - kind.windowStart < m_windowMs)
            continue;
        if (kind.heldBack > 0) {
            out << summary(kind);
            // Still coming: the next window holds all back and only sums up.
            kind.shown = m_shownPerWindow;
        } else {
            kind.shown = 0;
        }
        kind.heldBack = 0;
        // Counted from this call, not from the old window's end: a 10 s window begun at 0 and
        // closed at 13 s is followed by one that ends at 23 s.
        kind.windowStart = now;
    }
}

// The message is filled in last, so a "%1" inside it is not taken for a placeholder.
ConsoleRepeats::Line ConsoleRepeats::summary(const Kind& kind) const {
    return Line{kind.category, QStringLiteral("(repeated %1 more times in %2 s; the last: %3)")
                                   .arg(kind.heldBack)
                                   .arg(m_windowMs / 1000)
                                   .arg(kind.lastMessage)};
}

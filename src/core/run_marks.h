#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

// A mark: the user's line at a moment of the run (the window's Mark button and key, the local
// API's POST /api/v1/mark, the command line's --note). The session log holds it as
// "# mark: TEXT (at time)"; the live, frozen and replay charts draw it as a labelled line.
struct RunMark {
    int number = 0; // the run's marks counted from 1
    QString text;   // the user's text; empty: an untitled mark, shown as "Mark <number>"
    qint64 utcMs = 0;
    // Seconds since the run started, on the clock of the readings' elapsed_s.
    double elapsedS = 0.0;
    // The run's readings before it: where it sits on the live chart's curve, which places its
    // points by count rather than by time.
    quint64 readings = 0;

    // What the session log and the API write: the text, or "Mark <number>" (English, as every
    // text of the file).
    [[nodiscard]] QString logText() const;
    // What a chart shows, in the current language.
    [[nodiscard]] QString label() const;

    friend bool operator==(const RunMark&, const RunMark&) = default;
};

// The marks of one run, in the order made. Bounded: beyond kMaxMarks the oldest is left out of
// the charts (the session log keeps every line), so no client can fill memory or a frame.
class RunMarks {
public:
    static constexpr qsizetype kMaxMarks = 1000;

    // Gives `mark` the run's next number unless it has one, and keeps it.
    const RunMark& add(RunMark mark);
    // A new run: no marks, numbers from 1 again.
    void clear();

    [[nodiscard]] const QList<RunMark>& all() const { return m_marks; }
    [[nodiscard]] bool isEmpty() const { return m_marks.isEmpty(); }

private:
    QList<RunMark> m_marks;
    int m_lastNumber = 0;
};

namespace run_marks {

// The longest text a mark takes (characters); the session log writes it whole.
inline constexpr qsizetype kMaxTextLength = 200;

// Why `text` cannot be a mark's text (English, for an API error or a usage line), or empty: a
// line break or another control character would break the session log's line, and a text over
// kMaxTextLength would be cut.
[[nodiscard]] QString textProblem(const QString& text);
// `text` made fit for a mark: control characters become spaces, the ends are trimmed, the rest
// is cut to kMaxTextLength. Empty stays empty (an untitled mark).
[[nodiscard]] QString cleanText(const QString& text);
// A mark as its session log line's text gives it back: "Mark 3" is the untitled mark 3, any
// other text has the number `position` (the place of the line in the file).
[[nodiscard]] RunMark fromLogText(const QString& text, int position);

} // namespace run_marks

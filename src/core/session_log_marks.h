#pragma once
#include "run_marks.h"

#include <QList>
#include <QString>
#include <optional>
#include <string_view>

// The marks of a session log as the reader meets its lines. A "# mark:" line (or the "# note:"
// line of an older file: a note is a mark with a text) gives the text and the wall time it was
// made at; its place on the rows' elapsed_s comes from the next row, whose time_utc and
// elapsed_s tell how the two clocks stood then, and it stays between the rows it was written
// between. Rows are read this way only while a mark waits (and the first, which gives the
// clocks for marks after the last row), so the reading of plain rows costs nothing more.
class SessionLogMarks {
public:
    explicit SessionLogMarks(RunMarks& out) : m_out(out) {}

    // The value of a "mark" or "note" comment; `lastRowS` is the elapsed time of the last row
    // before it (none in the header).
    void comment(const QString& value, std::optional<double> lastRowS);
    // True while marks wait for the next row's time_utc.
    [[nodiscard]] bool waiting() const { return !m_waiting.isEmpty(); }
    // A row kept at `elapsedS`, written at `timeUtc`.
    void row(double elapsedS, std::string_view timeUtc);
    // The file ended: a mark after the last row is placed by the clocks as the rows last told
    // them, or else by the run's start.
    void finish(qint64 startedUtcMs);

private:
    struct Waiting {
        RunMark mark;
        std::optional<qint64> utcMs;
        double earliestS; // the row before it
    };
    void keep(Waiting waiting, double elapsedS);

    RunMarks& m_out;
    QList<Waiting> m_waiting;
    // The wall time of elapsed 0 by the last row read with its time_utc.
    std::optional<qint64> m_zeroUtcMs;
    int m_position = 0;
};

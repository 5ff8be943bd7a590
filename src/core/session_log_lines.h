#pragma once
#include "reading_pauses.h"
#include "session_log_reader.h"

#include <string_view>

// The lines of a session log one by one, into a LoadedSession: '#' lines into the header, the
// header row that tells the layout, then the rows (numbers read with std::from_chars, no
// QString per row). Bad rows, and rows no meter gives, are counted by kind and the first is kept
// as the problem; a lost link, a hold or a pause in the readings starts a segment.
class SessionLogLines {
public:
    explicit SessionLogLines(LoadedSession& out) : m_out(out) {}

    // One whole line without its LF. False: stop reading, the file has another layout.
    bool line(std::string_view text, qint64 lineNumber);
    // A line longer than the reader keeps; false as for line().
    bool tooLong(qint64 lineNumber, qsizetype limit);
    // The last line, which has no LF: the writer was stopped in the middle of it.
    void cutOff(std::string_view text, qint64 lineNumber);
    // The whole file was read: a file without a header row is no session log.
    void finish();

    [[nodiscard]] bool headerSeen() const { return m_columns != 0; }
    // Bytes of the rows read so far (for the reader's estimate of how many rows follow).
    [[nodiscard]] qint64 rowBytes() const { return m_rowBytes; }

    // Comment lines kept at most; more are counted but dropped, so a file cannot fill memory.
    static constexpr qsizetype kMaxComments = 10000;

private:
    void comment(std::string_view text);
    void headerValue(std::string_view key, const QString& value);
    bool headerRow(std::string_view text, qint64 lineNumber);
    void row(std::string_view text, qint64 lineNumber);
    void bad(qint64 lineNumber, const QString& reason, SkipKind kind);
    void notSessionLog(qint64 lineNumber, const QString& reason);
    void noteFirstRowTime(std::string_view timeUtc, double elapsedS);

    LoadedSession& m_out;
    int m_columns = 0; // 5 or 7 once the header row was read
    qint64 m_rowBytes = 0;
    qsizetype m_droppedComments = 0;
    // A pause in the readings starts a segment, so the chart does not draw it as measured.
    ReadingPauses m_pauses;
};

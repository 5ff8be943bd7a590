#pragma once
#include "reading_pauses.h"
#include "session_log_marks.h"
#include "session_log_reader.h"

#include <optional>
#include <string_view>

// The lines of a session log one by one, into a LoadedSession: '#' lines into the header, the
// header row that tells the layout, then the rows (numbers read with std::from_chars, no
// QString per row). Bad rows, and rows no meter gives, are counted by kind and the first is kept
// as the problem; a lost link, a hold or a pause in the readings starts a segment. A row far
// ahead of the one before it waits for the next row: when that goes on from the row before the
// jump, the time of the jumped row was wrong and it is left out, instead of every later row being
// taken for going backwards.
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
    // A row far ahead of the last row kept, not yet kept itself.
    struct AheadRow {
        double elapsedS;
        double powerMw;
        int range;
        int wavelengthNm;
        qint64 lineNumber;
        qint64 bytes;
        QString shownElapsed;
    };
    // The step to a row beyond which it is held back as possibly wrong.
    [[nodiscard]] double aheadStep() const;
    void keep(double elapsedS, double powerMw, int range, int wavelengthNm, qint64 bytes);
    // The held row was right after all (the rows go on from it, or the file ends).
    void keepAhead();
    // The row at `nextS` goes on from the last row kept rather than from the held row: the held
    // row's time is wrong. False when the rows go back further than that (the clock was set
    // back): then the row is skipped and the held row stays.
    bool leaveOutAhead(double nextS);
    void bad(qint64 lineNumber, const QString& reason, SkipKind kind);
    void notSessionLog(qint64 lineNumber, const QString& reason);
    void noteFirstRowTime(std::string_view timeUtc, double elapsedS);

    LoadedSession& m_out;
    int m_columns = 0; // 5 or 7 once the header row was read
    qint64 m_rowBytes = 0;
    qsizetype m_droppedComments = 0;
    // A pause in the readings starts a segment, so the chart does not draw it as measured.
    ReadingPauses m_pauses;
    std::optional<AheadRow> m_ahead;
    SessionLogMarks m_marks{m_out.marks};
};

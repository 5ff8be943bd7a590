#pragma once
#include "derived_channel.h"
#include "log_file.h"
#include "reading_pairer.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

class QFile;
class RecordingHealth;
class Timers;

// A meter of a derived channel as its file names it.
struct DerivedMeterName {
    QString serial; // names the file; "meter" when empty
    QString label;  // the user's name for it ("beam in"); may be empty
};

// What the file of a derived channel says about itself.
struct DerivedLogHeader {
    QString programVersion;
    DerivedKind kind = DerivedKind::Ratio;
    DerivedMeterName a;
    DerivedMeterName b;
    std::optional<qint64> toleranceMs; // unset: the pairer's automatic tolerance
    qint64 startUtcMs = 0;             // names the file; its rows' elapsed_s count from here
};

// The record of a derived channel: a CSV file of its own in the session folder, never
// overwritten, named "YYYY-MM-DD_HH-MM-SS_<A-serial>_<kind>_<B-serial>.csv" (local time of the
// start), owner-only. '#' comment lines with the program, the channel and both meters come
// first, then the header row and one row per pair of readings:
//   time_utc,elapsed_s,value,unit,delta_ms,a_power_mW,b_power_mW,no_value
// time_utc is A's reading's, delta_ms is tB − tA, the powers are the meters' corrected ones as
// their session logs write them. A pair without a value keeps its row, with value empty and
// no_value saying why ("divisor_not_positive"), so a reader sees when the channel had nothing
// to show and both powers that caused it; inf and NaN are never written. A stretch that does not
// follow on from the row before (a meter stopped, readings of A unpaired) begins with a line
//   # gap: meter B stopped; 3 readings of A unpaired
// The file is made with its first row and closes with the counts of the whole recording:
//   # counts: paired=12 unpaired_a=3 unpaired_b=0 values=11 invalid_reading=0 ...
// Rows reach the disk twice a second (written and synced); a failing disk keeps them in memory
// (bounded) and says so through the recording health.
class DerivedChannelLog {
public:
    DerivedChannelLog(Timers& timers, QString directory, DerivedLogHeader header);
    // Writes what is pending; the counts only come with close().
    ~DerivedChannelLog();
    DerivedChannelLog(const DerivedChannelLog&) = delete;
    DerivedChannelLog& operator=(const DerivedChannelLog&) = delete;

    void setHealth(RecordingHealth* health) { m_log.setHealth(health); }

    // The next row starts a new stretch, for the reason given.
    void addGap(const QString& why);
    // One pair and what it gave; `elapsedMs` counts from the start.
    void addRow(const ReadingPair& pair, const DerivedValue& value, qint64 elapsedMs);
    // The closing counts; nothing more is written after it. `toleranceMs` is the one in force at
    // the end (the automatic one changes with the meters' rates).
    void close(const ReadingPairer::Counts& pairs, const DerivedChannel& channel,
               qint64 toleranceMs);
    // Writes the rows kept so far and syncs them to the disk.
    void flush();

    // The file; empty before the first row.
    [[nodiscard]] QString filePath() const { return m_log.path(); }
    [[nodiscard]] qsizetype pendingBytes() const { return m_log.pending().size(); }

    // "ratio", "ratio_db", "difference", "sum": the kind in the file name.
    [[nodiscard]] static QString kindWord(DerivedKind kind);
    // "invalid_reading", ...: the no_value field; empty for NoValue::None.
    [[nodiscard]] static QByteArray noValueWord(NoValue why);
    // A value as the file writes it (and the channel's readings carry it): ten significant
    // digits, as many as a corrected power keeps.
    [[nodiscard]] static QByteArray valueText(double value);

    static constexpr int kFlushIntervalMs = 500;
    static constexpr qsizetype kWriteThresholdBytes = 64 * 1024;
    static constexpr qsizetype kMaxPendingBytes = 16 * 1024 * 1024;
    static constexpr qsizetype kMaxCommentValue = 200;

private:
    [[nodiscard]] QByteArray headerText() const;
    bool openFile();
    void scheduleFlush();
    void writePending(bool sync);

    Timers& m_timers;
    QString m_directory;
    DerivedLogHeader m_header;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    // The file and the rows on their way to it.
    LogFile m_log{QStringLiteral("derived channel log"), RecordingHealth::Writer::DerivedChannelLog,
                  kMaxPendingBytes};
    bool m_started = false; // the header is pending or in the file
    bool m_closed = false;
    bool m_flushScheduled = false;
};

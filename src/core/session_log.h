#pragma once
#include "log_file.h"
#include "reading_feed.h"
#include "reading_schema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

class EnergyMeter;
class QFile;
class RecordingHealth;
class Timers;

// What the meter said about itself; any field may still be unknown (empty).
struct MeterIdentity {
    QString model;
    QString serialNumber;
    QString hwVersion;
    QString fwVersion;
    // The Bluetooth address the meter was reached at; names the session log until the serial
    // is known.
    QString address = {};
    friend bool operator==(const MeterIdentity&, const MeterIdentity&) = default;
};

// The session log: every measurement run in a CSV file of its own that is never overwritten,
// named "YYYY-MM-DD_HH-MM-SS_<serial>.csv" (local time of the run's start; the meter's address
// until it tells its serial). A run that goes on across an automatic reconnection stays in its
// file, with '#' lines at the loss, each attempt and the return. '#' comment
// lines with the program and the meter come first, then the header row and one row per reading:
//   time_utc,elapsed_s,power_mW,range,wavelength_nm
// A run taken through a correction factor other than 1 has two more columns at the end, and
// power_mW is the corrected power:
//   time_utc,elapsed_s,power_mW,range,wavelength_nm,power_raw_mW,correction_factor
// With a logging interval (interval_rows.h) each row stands for an interval's readings: power_mW
// is their mean, four columns follow at the end (power_min_mW,power_max_mW,power_sd_mW,count) and
// the header says "# logging_interval_s: 10".
// When the run ends its file closes with the energy the beam delivered in it, in joules:
//   # energy_J: 147.500000 (at 2026-12-15T14:30:00.000Z)
// Rows reach the disk twice a second (written and synced), so a crash or power cut costs at most
// the last second even on a busy machine; a failing disk keeps them in memory (bounded) until it
// works again.
class SessionLog final : public ReadingSubscriber {
public:
    // `directory` is where the run files go (made when the first one is).
    SessionLog(Timers& timers, QString programVersion, QString directory);
    ~SessionLog() override;
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // Milliseconds since the epoch (UTC) for time_utc and the file name; the system clock unless
    // a test sets another.
    void setWallClock(std::function<qint64()> clock) { m_wallClock = std::move(clock); }
    void setHealth(RecordingHealth* health) { m_log.setHealth(health); }
    // The energy of the run for its closing line; null: the file ends with its last row. It is
    // read when the run ends, so it must have heard every reading by then (it hears them after
    // the session log) and must not have started the next run yet.
    void setEnergy(const EnergyMeter* energy) { m_energy = energy; }
    // Used from the next run on; the current run's file stays where it is.
    void setDirectory(const QString& directory) { m_directory = directory; }
    [[nodiscard]] QString directory() const { return m_directory; }

    // Ends the current run and starts a new one; its file is made with the first reading.
    void startRun(const MeterIdentity& identity, int wavelengthNm);
    // Writes the closing line and closes the current run's file.
    void endRun();
    // One accepted reading, with its time stamps. A file's columns never change: a factor other
    // than 1 in a run whose file has no factor columns starts a new file (its rows keep the
    // run's elapsed time).
    void addReading(const Reading& reading);
    // The meter told more (or other) about itself: the file records the change as a comment.
    void setIdentity(const MeterIdentity& identity);
    // Writes the rows kept so far and syncs them to the disk.
    void flush();

    // Subscribed to the measurement record's readings.
    void onReading(const Reading& reading) override { addReading(reading); }
    void onRunStarted(quint64, const MeterIdentity& identity, int wavelengthNm) override {
        startRun(identity, wavelengthNm);
    }
    void onRunEnded() override { endRun(); }
    void onIdentity(const MeterIdentity& identity) override { setIdentity(identity); }
    // A '#' line at the time of a loss, of each reconnection attempt and of the link's return.
    void onLinkNews(const LinkNews& news) override { addLinkNews(news); }
    void addLinkNews(const LinkNews& news);
    static constexpr qsizetype kMaxHeaderNotesBytes = 64 * 1024;
    // A '#' line "key: value (at time)"; one that comes before the run's first reading (a
    // command sent as the meter connects) goes into the file's header.
    void onRunNote(const RunNote& note) override { addRunNote(note); }
    void addRunNote(const RunNote& note);

    // The current run's file; empty before its first reading.
    [[nodiscard]] QString filePath() const { return m_log.path(); }
    [[nodiscard]] qsizetype pendingBytes() const { return m_log.pending().size(); }

    static constexpr int kFlushIntervalMs = 500;
    // A fast meter fills this much between two flushes; it is written at once then.
    static constexpr qsizetype kWriteThresholdBytes = 64 * 1024;
    // Rows kept while the disk fails; beyond this the oldest are dropped, with a console line.
    static constexpr qsizetype kMaxPendingBytes = 16 * 1024 * 1024;
    static constexpr qsizetype kMaxCommentValue = 200;

private:
    bool ensureFile();
    bool openRunFile();
    [[nodiscard]] QByteArray headerText() const;
    void recordIdentityChanges(const MeterIdentity& before);
    void renameForIdentity();
    void appendComment(const QByteArray& key, const QString& value, bool withTime);
    void appendTime(qint64 utcMs);
    void scheduleFlush();
    void writePending(bool sync);

    Timers& m_timers;
    QString m_programVersion;
    QString m_directory;
    std::function<qint64()> m_wallClock;
    const EnergyMeter* m_energy = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    bool m_runActive = false;
    qint64 m_runStartUtc = 0;
    int m_wavelengthNm = 0;
    MeterIdentity m_identity;
    // The run's file and the rows on their way to it.
    LogFile m_log{QStringLiteral("session log"), RecordingHealth::Writer::SessionLog,
                  kMaxPendingBytes};
    QString m_nameTail; // the serial, model or placeholder the file is named after
    bool m_namedAfterSerial = false;
    // Note lines of the run (or of the run to come) written before its first reading.
    QByteArray m_headerNotes;
    bool m_headerQueued = false; // the run's header is pending or in the file
    bool m_withFactor = false;   // the run's rows end with the raw power and the factor
    qint64 m_intervalMs = 0;     // the run's rows are of logging intervals this long
    QList<reading_schema::Field> m_columns;
    bool m_flushScheduled = false;
};

#pragma once
#include "reading_feed.h"
#include "reading_schema.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

class Instrument;
struct Reading;

// What a headless run (--headless) does: which meter, how the readings are printed and when
// the run ends.
struct HeadlessOptions {
    enum class Format { Csv, Jsonl };
    Format format = Format::Csv;
    // Ends the run this long after the meter first connected.
    std::optional<int> durationMs;
    // Ends the run after this many readings.
    std::optional<qint64> count;
    // The meters' Bluetooth addresses, the first meter's first; none: scan for one as the
    // connect button does. With more than one, every output line names its meter.
    QStringList addresses;
    // Reconnect after a link loss (this run only; the saved setting stays).
    bool reconnect = false;
    // The meter's settings, sent as it connects (wavelength and range again at every
    // reconnection, as the meter may have been switched off and on); Zero and the note once.
    std::optional<int> wavelengthNm;
    std::optional<int> range; // 0..2, or 3: automatic
    bool zero = false;
    // The correction factor for this run only (the saved one stays).
    std::optional<double> factor;
    // The logging interval for this run only, in seconds (0: every reading; the saved one
    // stays).
    std::optional<double> logIntervalS;
    // The session logs' folder for this run (made owner-only when missing).
    QString sessionDirectory;
    // A '#' line in the session log.
    QString note;
    // The local API, SCPI and MQTT were asked for on the command line: a run that cannot have
    // them ends (exit_status::kCannotUse).
    bool requiresApi = false;
    bool requiresScpi = false;
    bool requiresMqtt = false;
};

// The exit statuses of the program; --help and README.md list them.
namespace exit_status {
inline constexpr int kNormal = 0;
inline constexpr int kUsage = 1;
inline constexpr int kNoAdapter = 2;
// 3: a later start of the window whose running program did not answer (SingleInstance).
inline constexpr int kMeterNotFound = 4;
inline constexpr int kConnectFailed = 5;
inline constexpr int kLinkLost = 6;
inline constexpr int kDataDirectoryInUse = 7;
// Something the command line asked the run to use cannot be used: the --api port, the --mqtt
// broker, the --session-dir folder, or standard output (other than closed by its reader).
inline constexpr int kCannotUse = 8;
} // namespace exit_status

// The program without a window: connects to the meter, prints one line per reading on `out`
// (flushed per line) while the session log records as usual, and ends the event loop with an
// exit status and one console line when the run cannot go on. The caller shuts the instrument
// down after the loop (the session log's run ends, the link closes).
class HeadlessRun final : public QObject {
    Q_OBJECT
public:
    HeadlessRun(Instrument& instrument, HeadlessOptions options, std::FILE* out = stdout);

    // Initialises the central; connecting follows once the adapter is on. Ends the run at once
    // when something the command line asked for cannot be used.
    void start();
    // How long a broker named by --mqtt has to accept the connection.
    static constexpr int kMqttStartLimitMs = 10000;

    [[nodiscard]] QByteArray csvHeader() const;
    // `meter`: the meter column's value, when the run reads several meters.
    [[nodiscard]] QByteArray csvLine(const Reading& reading, const QString& meter = {}) const;
    [[nodiscard]] static QByteArray jsonLine(const Reading& reading, const QString& meter = {});

private:
    // What the run knows of each of its meters (by its index in the instrument's meters).
    struct Watched {
        bool everConnected = false;
        bool connected = false;
    };

    void onInitialized();
    void connectMeter();
    // Follows meter `index`'s link and prints its rows.
    void watch(int index);
    void onLinkReady(int index, const QString& address);
    // Sends the meter settings of the command line to meter `index`; `first`: also Zero and
    // the note.
    void configureMeter(int index, bool first);
    // False (the run ends) when the session folder, the API or MQTT cannot be used.
    bool useWhatWasAskedFor();
    void onLinkClosed(int index, bool lost);
    void onConnectFailed(int index, const QString& error);
    void print(int index, const Reading& reading);
    // Writes `bytes` to the output; a failed write ends the run (false).
    bool write(const QByteArray& bytes);
    // Ends the event loop with `status`; `why` is the console line.
    void finish(int status, const QString& why);

    Instrument& m_instrument;
    HeadlessOptions m_options;
    std::FILE* m_out;
    bool m_everConnected = false;
    bool m_finished = false;
    // Output lines name their meter: the run reads several.
    bool m_meterColumn = false;
    QList<Watched> m_watched;
    qint64 m_printed = 0;
    // The CSV columns, fixed at the start: those of the session log with the raw power and the
    // factor, and the logging interval's when there is one.
    QList<reading_schema::Field> m_columns = reading_schema::correctedColumns();
    // Every meter's rows.
    std::vector<ReadingFeed::Subscription> m_rows;
};

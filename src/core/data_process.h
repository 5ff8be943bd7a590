#pragma once
#include "interval_rows.h"
#include "point_value.h"
#include "reading.h"
#include "reading_average.h"
#include "reading_feed.h"
#include "readout_units.h"
#include "run_marks.h"
#include "triggered_rows.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

class DataStorage;
struct CoordinateModel;
class KeyValueStore;
struct MeterIdentity;
class Timers;

// The one measurement record: what the program knows about the meter and its readings. The
// reply decoder writes into it, statistics, chart buffers and the recording derive from it, and
// every screen reads it when it rebuilds. Power values are in mW.
class Data {
public:
    // Restarts the recording file, computes the chart's slot positions and applies the saved
    // colours and language (all local and quick, done before returning).
    Data(DataStorage& storage, KeyValueStore& store, Timers& timers);

    // Sends a command after a delay (the link's sendStringDelay); the decoder re-queries the
    // range through it. Without a sender the re-query is only logged.
    void setDelayedSender(std::function<void(const QString&, int)> sender) {
        m_sendStringDelay = std::move(sender);
    }

    // Every accepted reading, made once, and the runs it belongs to: the session log, the
    // outputs, the live series and anything else that follows the readings subscribe here.
    [[nodiscard]] ReadingFeed& readings() { return m_feed; }
    // What the outputs write (the session log, a headless run, the API's stream, MQTT): the
    // readings, or one row per logging interval (interval_rows.h).
    [[nodiscard]] ReadingFeed& rows() { return m_intervalRows.rows(); }
    // The logging interval in seconds, 0 for every reading; it applies from the next run on.
    // False when `seconds` is none (nothing changes then). `save`: kept for the next start.
    bool setLoggingInterval(double seconds, bool save);
    // The row of the logging interval going on is written out now: the program ends.
    void closeLoggingInterval() { m_intervalRows.closeOpen(); }
    [[nodiscard]] double loggingInterval() const { return double(m_loggingIntervalMs) / 1000.0; }
    // The interval of the run going on; 0: its rows are the readings.
    [[nodiscard]] double runLoggingInterval() const {
        return double(m_intervalRows.runIntervalMs()) / 1000.0;
    }
    // Triggered logging (triggered_rows.h): a threshold of 0 is off; it applies at once. False,
    // with a console line, when a value is out of its limits (nothing changes then).
    bool setTrigger(const TriggerSettings& trigger, bool save);
    [[nodiscard]] const TriggerSettings& trigger() const { return m_triggeredRows.settings(); }
    [[nodiscard]] TriggeredRows::State triggerState() const { return m_triggeredRows.state(); }
    // "Changes only" (interval_rows.h): 0 is off; it applies from the next row on. False, with a
    // console line, when `percent` is out of its limits (nothing changes then).
    bool setChangesOnly(double percent, bool save);
    [[nodiscard]] double changesOnly() const { return m_intervalRows.changePercent(); }
    // Milliseconds since the epoch (UTC) for Reading::utcMs; the system clock unless a test
    // sets another.
    void setWallClock(std::function<qint64()> clock) { m_wallClock = std::move(clock); }

    // --- Identity and last values reported by the meter
    QString powerText;
    QString rangeCode;
    QString model;
    QString hwVersion;
    QString fwVersion;
    QString serialNumber;
    QString temperatureText;
    QString calibrateData;
    QString valueFA, valueFB, valueFC, valueFD, valueFE, valueFF, valueFG;

    // --- Statistics. The extremes start empty (+inf / -inf) so that any first reading counts.
    double minPower = std::numeric_limits<double>::infinity();
    double maxPower = -std::numeric_limits<double>::infinity();
    double avgPower = 0.0;
    double sumPower = 0.0;
    int avgCount = 0;
    QString minPowerText;
    QString maxPowerText;
    QString avgPowerText;
    QString powerMark0, powerMark1, powerMark2, powerMark3, powerMark4;
    double progressValue = 0.0;

    // --- Recording cache
    QString cacheText;
    int cacheCount = 0;

    // --- Chart buffers
    int extendCount = 0;
    int combineCount = 0;
    double combineSum = 0.0;
    int refreshCount = 0;
    int refreshDivider = 2;
    PointValues lisenedPoints;
    QList<double> coordinateXData;
    QList<double> powerPointsDy;
    // Indexes into powerPointsDy where the curve starts anew (the link was lost before that
    // point): no line is drawn from the point before. Ascending, each above 0.
    QList<qsizetype> powerSegmentStarts;

    // --- Reply decoder
    // Decodes one notification: complete lines are handled in order, each completely before the
    // next; the text after the last LF waits for the next notification.
    void update(const QByteArray& bytes);
    // Forgets a partial line waiting for its end (the link went down).
    void clearPendingLine();
    [[nodiscard]] qsizetype pendingLineLength() const { return m_pendingLine.size(); }
    static constexpr qsizetype kMaxPendingLine = 4096;

    // Refresh-button label from refreshDivider in the current language.
    void initRefreshLabel();

    // --- Statistics, marks and range buttons
    void updateAvg(double value);
    void updatePowerMark(const QString& code);
    void updateRangeButton();
    // The statistics reset of the Clear buttons (texts are kept).
    void resetStatistics();
    // Statistics text of a value: "150.00mW", "0.250W", "3.00W"; nullopt for NaN.
    [[nodiscard]] static std::optional<QString> statisticsText(double value);

    // --- Chart buffers
    void updatePowerPointDy(double value);
    // The next chart point starts a new piece of the curve (a gap in the measurement before it).
    void startChartSegment();
    void updateMaxPointDy(double value);
    void halfPoint();
    void updateLisenedPoints();
    // The buffers' points in pixels on `coordinate`'s power axis in a chart area of `size`, with
    // their pieces (not the marks): lisenedPoints on the meter's own axis, or one meter's curve
    // on an axis that several meters share (whose slots may have been made for another width).
    void chartPoints(const CoordinateModel& coordinate, QSizeF size, PointValues& out) const;
    void createCoordinateXData(int count);
    void clearLisenedPoints();
    void clearChartData();

    // --- Recording
    void cacheData(const QString& text);
    // Writes the values of an incomplete block (at program end).
    void flushCache();
    // The link went down: the session log's run ends (the next one starts with the next
    // connection or Clear).
    void endMeasurementRun();
    // The link was lost and is being brought back by itself: the run stays open, and the next
    // connection continues it (same run number, the sequence and elapsed time going on) instead
    // of starting a new one. A Clear or endMeasurementRun() ends it.
    void interruptMeasurementRun();
    // An attempt to bring the interrupted run's link back starts (1 for the first).
    void noteReconnectAttempt(int attempt);
    [[nodiscard]] bool isRunInterrupted() const { return m_runInterrupted; }
    // Tells the run's record (the session log) of a command or a note, with the time now.
    void noteRun(const QByteArray& key, const QString& value);
    // --- Marks (data_marks.cpp)
    // A mark of the run at this moment, with `text` made fit for the session log (empty: an
    // untitled mark, numbered); the run's record hears of it as a "mark" note, and the live
    // chart's curve shows it from the next frame.
    // `logKey`: the session log's key, "mark" (the window's and the API's) or "note" (the
    // command line's --note, as its lines have always been written).
    RunMark markRun(const QString& text, const QByteArray& logKey = QByteArrayLiteral("mark"));
    // The marks of the current run; a new run starts without any.
    [[nodiscard]] const RunMarks& marks() const { return m_marks; }
    // Places the run's marks on the curve of lisenedPoints (after every chart point).
    void placeChartMarks();

    // The Bluetooth address of the meter of the coming run, which names its session log until
    // the meter tells its serial.
    void setMeterAddress(const QString& address) { m_meterAddress = address; }
    [[nodiscard]] MeterIdentity meterIdentity() const;
    // Readings handed to the recording since the file last restarted: what the file holds
    // once the cache is flushed. The shutdown reports it, so a cut file shows.
    [[nodiscard]] qint64 recordedInRun() const { return m_recordedInRun; }

    // --- Saved settings
    [[nodiscard]] QString _getColorString(const QString& key, const QString& fallback) const;
    [[nodiscard]] QString _getLanguage() const;
    bool setLanguage(const QString& code);
    // Restore Default: removes the saved colours, language, stability window and energy line;
    // the ones in use are the caller's to reset.
    bool removeSavedKey();
    // Applies `argb` to the display colour that `key` names (settings::kDigitalColor,
    // kProgressColor or kChartColor) and saves it under that key. False, with a console line,
    // when the key names no colour (nothing changes) or the store refused (the colour holds
    // for this run).
    bool setDisplayColor(const QString& key, std::uint32_t argb);
    // The program-wide colour that a colour key names, or nullptr for any other key.
    [[nodiscard]] static std::uint32_t* displayColor(const QString& key);

    // --- Readout: the unit, the correction factor and the reference, saved in the store. Every
    // accepted reading is multiplied by the factor before it reaches the readout, the
    // statistics, the chart and the session log; the recording file keeps the meter's text.
    // The setters show the reading on display again at once and save the choice (a console
    // line when the store refused: the choice holds for this run).
    [[nodiscard]] const ReadoutChoice& readout() const { return m_readout; }
    void setReadoutUnit(ReadoutUnit unit);
    // False, with a console line, when `factor` is no valid factor: nothing changes then.
    // Without `save` the factor holds for this run of the program only.
    bool setCorrectionFactor(double factor, bool save = true);
    enum class ReferenceResult { Set, NoReading, NotPositive };
    // Takes the corrected power of the reading on display as the reference of dB and %.
    ReferenceResult setReferenceFromReading();
    // W/mW, factor 1, no reference, and the saved choice removed.
    void restoreReadoutDefaults();
    // The corrected power (mW) of the reading on display; none before the first reading and
    // after the link went down.
    [[nodiscard]] std::optional<double> shownPower() const;

    // --- Averaging of the readout (reading_average.h), saved in the store; off by default.
    // The readout (its number, unit and progress) shows, at each of its refreshes, the mean of
    // the window written with the meter's decimals; the refresh divider still applies. Every
    // other consumer (the session log, statistics, figures, chart, alarms, outputs) still gets
    // every reading.
    [[nodiscard]] const AveragingWindow& averaging() const { return m_average.window(); }
    // False, with a console line, when `window` is out of its limits: nothing changes then.
    bool setAveraging(const AveragingWindow& window);

private:
    // Complete lines, each ending with LF.
    void handleLines(const QString& lines);
    void handleLine(QStringView line);
    void handlePower(QStringView payload);
    // valueFA..valueFG for the codes "FA".."FG"; null for any other code.
    [[nodiscard]] QString* parameterField(QStringView code);
    void refreshDisplay(double value);
    // The readout, progress and (in automatic ranging) marks for `value` whose payload was
    // `text`; false when no range has been reported yet.
    bool showReading(double value, const QString& text);
    void showConverted(double value);
    [[nodiscard]] std::optional<QString> readoutStatisticsText(double value) const;
    // After a change of the readout choice: the reading and the statistics in the new terms.
    void showReadoutAgain();
    void applySavedReadout();
    void flashIndicator();
    void applyModel(const QString& name);
    void applySavedSettings();
    void startMeasurementRun();
    // The one value of an accepted reading, stamped now.
    [[nodiscard]] Reading makeReading(QStringView payload, double value, double corrected,
                                      bool overRange);
    // The session log learns what the meter said about itself.
    void noteIdentity();
    // createCoordinateXData, unless the slots were last made for the same count, axis and width.
    void ensureCoordinateXData(int count);

    // What coordinateXData was last made from: every chart point asks for the slots, and they
    // change only with the capacity, the time axis or the chart width.
    struct SlotKey {
        int count = -1;
        double minX = 0.0;
        double maxX = 0.0;
        double width = 0.0;
        friend bool operator==(const SlotKey&, const SlotKey&) = default;
    };
    SlotKey m_slotKey;
    // The scale marks of each band (0, 1, 2) and the full scale they were made for.
    struct BandMarks {
        int fullScale = 0;
        ReadoutChoice choice;
        std::array<QString, 5> marks;
    };
    std::array<BandMarks, 3> m_bandMarks;
    int m_markBand = -1; // the band whose marks show; -1 before the first

    DataStorage& m_storage;
    KeyValueStore& m_store;
    Timers& m_timers;
    std::function<void(const QString&, int)> m_sendStringDelay;
    QByteArray m_pendingLine;
    qint64 m_pendingSince = 0; // when the last piece of m_pendingLine arrived (timer clock)
    // Range queries sent since the last RA line, and when the last went (timer clock).
    int m_rangeQueries = 0;
    qint64 m_lastRangeQueryAt = 0;
    ReadoutChoice m_readout;
    // The reading on display, as the meter sent it.
    struct ShownReading {
        double value = 0.0;
        QString text;
    };
    std::optional<ShownReading> m_shown;
    ReadingAverage m_average;
    // The mean of the averaging window as the meter would write it; nullopt when averaging is
    // off or the window is empty.
    [[nodiscard]] std::optional<ShownReading> averagedReading() const;
    qint64 m_recordedInRun = 0;
    ReadingFeed m_feed;
    qint64 m_loggingIntervalMs = 0;
    // Hear the readings first, so the session log (subscribed to their rows) records each
    // reading before anything else uses it: the trigger decides which readings are logged, the
    // logging interval and "changes only" which rows they make.
    TriggeredRows m_triggeredRows;
    ReadingFeed::Subscription m_triggeredRowsFeed;
    IntervalRows m_intervalRows{[this] { return m_loggingIntervalMs; }};
    ReadingFeed::Subscription m_intervalRowsFeed;
    std::function<qint64()> m_wallClock;
    quint64 m_readingSequence = 0;
    quint64 m_runNumber = 0;
    qint64 m_runStartSteady = 0; // timer clock at the run's start, for Reading::elapsedS
    bool m_runInterrupted = false;
    bool m_chartSegmentPending = false;
    QString m_meterAddress;
    RunMarks m_marks;
    [[nodiscard]] qint64 wallNow() const;
    void appendChartPoint(double value);
};

namespace stringToColor {
// The ARGB colour in a colour text "...(0xAARRGGBB)..."; nullopt when there is none.
[[nodiscard]] std::optional<std::uint32_t> convert(const QString& text);
} // namespace stringToColor

// The colour text under which a colour is saved: "(0x" + eight hex digits + ")".
[[nodiscard]] QString colorText(std::uint32_t argb);

#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

class Notifier;

// What the user wants to be warned of. Thresholds in W; nullopt: that alarm is off. The
// default is every alarm off.
struct AlarmSettings {
    std::optional<double> lowWatts;
    std::optional<double> highWatts;
    bool nearFullScale = false;
    friend bool operator==(const AlarmSettings&, const AlarmSettings&) = default;
};

// How full the meter's range is, judged on the meter's own reading (a correction applied to the
// power for the thresholds does not change what the sensor's range sees).
struct RangeLoad {
    // The reading over the full scale of the range in use; 0 while the range is not known.
    double fraction = 0.0;
    // The readout shows OverFlow: the reading is beyond what the range can measure.
    bool overflow = false;
};

// Watches every reading against the user's alarms: below the low threshold, above the high one,
// and near the full scale of the range (at or above 90 %) or over it. Each condition holds from
// the reading that crosses its line until a reading comes back past the line by a margin, so a
// reading that wobbles around the line gives one desktop notification, not one per wobble.
// Clearing is quiet: the screens' badge goes, no notification comes.
class PowerAlarms {
public:
    enum class FullScale { Clear, Near, Over };

    // What crossed a line since the user last acknowledged: it stays after the condition has
    // cleared, so a spike of a fraction of a second is not missed by someone who looked away.
    struct Latch {
        int crossings = 0; // each condition that became active counts once
        double lastWatts = 0.0;
        qint64 lastUtcMs = 0; // the reading's wall-clock time; 0 when not known
        bool low = false;
        bool high = false;
        bool nearFull = false;
        bool overflow = false;
        [[nodiscard]] bool any() const { return crossings > 0; }
        [[nodiscard]] bool severe() const { return high || overflow; }
    };

    // Notifications go to `notifier`; none while it is null (the conditions are still kept).
    void setNotifier(Notifier* notifier) { m_notifier = notifier; }

    [[nodiscard]] const AlarmSettings& settings() const { return m_settings; }
    // An alarm whose setting changed starts afresh (inactive), so the next reading beyond its
    // line notifies again; the others keep their state.
    void setSettings(const AlarmSettings& settings);

    // One reading: `watts` is the power compared with the thresholds; `utcMs` its time.
    void update(double watts, const RangeLoad& load, qint64 utcMs = 0);
    // The readings stopped (the link went down): every condition clears, quietly. The latch
    // stays: what happened before the link went still happened.
    void clear();

    [[nodiscard]] const Latch& latch() const { return m_latch; }
    // The user has seen the crossings: the latch empties (conditions that hold stay).
    void acknowledge() { m_latch = {}; }

    [[nodiscard]] bool lowActive() const { return m_low; }
    [[nodiscard]] bool highActive() const { return m_high; }
    [[nodiscard]] FullScale fullScale() const { return m_fullScale; }
    [[nodiscard]] bool anyActive() const {
        return m_low || m_high || m_fullScale != FullScale::Clear;
    }

    // How far a reading must come back past a threshold before its condition clears: 2 % of
    // the threshold, at least 0.1 mW (the meter's last digit in its lowest range is 0.01 mW,
    // and its noise near zero is a few of them).
    [[nodiscard]] static double clearingMargin(double thresholdWatts);
    static constexpr double kMarginFraction = 0.02;
    static constexpr double kMinimumMarginWatts = 0.0001;
    // The near-full line, as a fraction of the range's full scale.
    static constexpr double kNearFullFraction = 0.9;

    // "152.36 mW" below 1 W, "1.52 W" from 1 W on: the value in a notification.
    [[nodiscard]] static QString powerText(double watts);

private:
    void updateLow(double watts);
    void updateHigh(double watts);
    void updateFullScale(double watts, const RangeLoad& load);
    void notify(const QString& text);
    // A condition became active on this reading.
    void latchCrossing(bool Latch::*kind, double watts);

    AlarmSettings m_settings;
    Notifier* m_notifier = nullptr;
    bool m_low = false;
    bool m_high = false;
    FullScale m_fullScale = FullScale::Clear;
    // OverFlow was notified in the current near-full episode (it is told once per episode).
    bool m_overflowTold = false;
    Latch m_latch;
    qint64 m_readingUtcMs = 0;
};

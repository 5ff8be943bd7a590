#pragma once
#include "derived_channel.h"
#include "stability_figures.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class DerivedChannelRecorder;
class InstrumentCore;
class MeterSet;
class Timers;

// The channels derived from pairs of the run's meters (A/B, A/B in dB, A − B, A + B). Each has
// its recorder and its own log in meter A's session folder, from the moment it is added; one
// whose meter goes away ends, its log closed with its counts.
class DerivedChannels final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxChannels = 4;
    // The largest pairing tolerance a user may set (ms).
    static constexpr qint64 kMaxToleranceMs = 10000;

    struct Definition {
        DerivedKind kind = DerivedKind::Ratio;
        int meterA = 0; // indexes into the meter set at the time of adding
        int meterB = 1;
        // The largest time between the paired readings; unset: the pairer's own choice.
        std::optional<qint64> toleranceMs;
    };

    // `meters` and `timers` must outlive the channels.
    DerivedChannels(MeterSet& meters, Timers& timers, QString programVersion,
                    QObject* parent = nullptr);
    ~DerivedChannels() override;

    enum class AddResult { Added, Full, SameMeter, NoSuchMeter };
    AddResult add(const Definition& definition);
    bool remove(int index);
    [[nodiscard]] int count() const { return int(m_channels.size()); }

    [[nodiscard]] DerivedKind kind(int index) const;
    // "beam/reference", "beam/reference dB", "beam−reference", "beam+reference": the meters'
    // names around the kind's symbol.
    [[nodiscard]] QString name(int index) const;
    // "", "dB" or "mW".
    [[nodiscard]] QString unit(int index) const;
    // The last value, none before the first pair or after a pair without one.
    [[nodiscard]] std::optional<double> lastValue(int index) const;
    // The figures of the channel's values since it began (count, mean, deviation, extremes), in
    // its unit.
    [[nodiscard]] StabilitySummary statistics(int index) const;
    [[nodiscard]] DerivedChannelRecorder& recorder(int index);
    // The meters' indexes in the set now; none when one has gone.
    [[nodiscard]] std::optional<int> meterIndex(int index, bool a) const;

    // Ends every channel (the program ends): their logs close with their counts.
    void finish();

    // Words for the command line and the API: "ratio", "ratio_db", "difference", "sum".
    [[nodiscard]] static std::optional<DerivedKind> kindFromWord(const QString& word);

signals:
    // A channel was added or removed.
    void channelsChanged();

private:
    class Channel;
    // Meter `meter` is going: the channels made from it end first.
    void dropChannelsOf(int meter);

    MeterSet& m_meters;
    Timers& m_timers;
    QString m_programVersion;
    std::vector<std::unique_ptr<Channel>> m_channels;
};

#pragma once
#include <QByteArray>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

class Controls;
class Data;
class DerivedChannels;
class MeterSet;
class ScpiInstrument;
class Timers;

// What SCPI clients can select: one ScpiInstrument per meter of the run (METER1, the first
// meter, METER2, ...: INST:SEL METERn), then one per channel derived from two meters (CHAN1,
// ...), numbered in that order for INST:NSEL. They follow the meters and the channels: new ones
// join, and one that goes is announced (removing) before it does.
class ScpiInstruments final : public QObject {
    Q_OBJECT
public:
    // The meters of `meters` and the channels of `channels` (may be null); both must outlive
    // this.
    ScpiInstruments(MeterSet& meters, DerivedChannels* channels, Timers& timers,
                    QObject* parent = nullptr);
    // One meter alone (a composition without a meter set).
    ScpiInstruments(Data& data, Controls& controls, Timers& timers, QObject* parent = nullptr);
    ~ScpiInstruments() override;

    // The meters, then the channels.
    [[nodiscard]] int count() const { return int(m_meters.size() + m_channels.size()); }
    // 0 ≤ index < count().
    [[nodiscard]] ScpiInstrument& at(int index);
    [[nodiscard]] std::optional<int> indexOf(const ScpiInstrument& instrument) const;
    // "METER2", "CHAN1".
    [[nodiscard]] QByteArray name(int index) const;
    [[nodiscard]] Timers& timers() { return m_timers; }

signals:
    // `instrument` is about to go: a client that selected it lets go now.
    void removing(ScpiInstrument* instrument);

private:
    struct Channel;
    void addNewMeters();
    void removeMeter(int index);
    void followChannels();

    MeterSet* m_meterSet = nullptr;
    DerivedChannels* m_derived = nullptr;
    Timers& m_timers;
    std::vector<std::unique_ptr<ScpiInstrument>> m_meters;
    std::vector<std::unique_ptr<Channel>> m_channels;
};

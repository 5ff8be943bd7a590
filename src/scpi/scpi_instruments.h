#pragma once
#include <QObject>
#include <memory>
#include <vector>

class Controls;
class Data;
class InstrumentCore;
class MeterSet;
class ScpiInstrument;
class Timers;

// The meters SCPI clients can select (INST:SEL METERn, INST:NSEL n): one ScpiInstrument per
// meter of the run, in the meter set's order, the first meter's first. They follow the set:
// an added meter joins at the end, a removed one is announced (removing) and then goes.
class ScpiInstruments final : public QObject {
    Q_OBJECT
public:
    // The meters of `meters`, which must outlive this.
    ScpiInstruments(MeterSet& meters, Timers& timers, QObject* parent = nullptr);
    // One meter alone (a composition without a meter set).
    ScpiInstruments(Data& data, Controls& controls, Timers& timers, QObject* parent = nullptr);
    ~ScpiInstruments() override;

    [[nodiscard]] int count() const { return int(m_instruments.size()); }
    // 0 ≤ index < count().
    [[nodiscard]] ScpiInstrument& at(int index) { return *m_instruments.at(std::size_t(index)); }
    [[nodiscard]] Timers& timers() { return m_timers; }

signals:
    // Instrument `index` is about to go: a client that selected it lets go now.
    void removing(int index);

private:
    void addNewMeters();
    void remove(int index);

    MeterSet* m_meters = nullptr;
    Timers& m_timers;
    std::vector<std::unique_ptr<ScpiInstrument>> m_instruments;
};

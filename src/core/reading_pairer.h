#pragma once
#include "reading.h"
#include "reading_pauses.h"

#include <QtGlobal>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

// A reading of meter A with the reading of meter B nearest to it in time, for a channel derived
// from two meters (A/B, A−B, ...).
struct ReadingPair {
    Reading a;
    Reading b;
    // Their times on the pairer's common time base (ms), and tB − tA.
    qint64 aMs = 0;
    qint64 bMs = 0;
    qint64 deltaMs = 0;
    // The pair starts a new stretch of the derived channel: it is the first, or readings of A
    // went unpaired or a meter was lost since the previous pair. A chart or log breaks its line.
    bool breakBefore = false;
};

// Pairs the readings of two meters by time. Each reading of A is paired with the reading of B
// nearest in time, when that lies within the tolerance (|tB − tA| <= tolerance); otherwise A is
// counted unpaired. Nothing is made up: a pair is always two readings the meters gave.
//
// Rules, and why:
// - A B reading may serve several A readings (as pandas' merge_asof does): with a slower B,
//   every A still finds its nearest B, so the derived channel has A's rate and each pair's Δt
//   tells how far apart its readings were. B readings no A chose are counted unpaired.
// - Of two B readings equally near, the earlier wins (it was taken before A, not after); of B
//   readings with the same time, the first to arrive (a later one is counted unpaired at once).
// - Time is Reading::elapsedMs plus an origin per meter: elapsedMs is on the monotonic clock
//   (utcMs is the wall clock, which can step when the system time is set), but it counts from
//   its own meter's run start; the origin puts both on one clock (the run's start on the
//   program's steady Timers clock). Each meter's times must not go backwards: one that does is
//   counted unpaired.
// - B's nearest reading may come after A: A is held until B has a reading at or after tA (no
//   later B can then be nearer), until A's own readings have passed tA + tolerance + late (B has
//   fallen silent: A is paired with the nearest B known, or counted unpaired), or until endOfB().
//   At most maxHeld readings are held; the oldest beyond that is counted unpaired undecided.
// The sink must not call back into the pairer.
class ReadingPairer {
public:
    struct Options {
        // The largest |tB − tA| of a pair, in ms. Unset: half the slower meter's usual interval
        // (ReadingPauses' median step), so a steady B always has a reading that near to each A;
        // kStartToleranceMs until a meter's interval is known.
        std::optional<qint64> toleranceMs;
        // How much later one meter's reading may be handed over than the other's of the same
        // time. Both meters are stamped on one thread as their lines arrive, in the order they
        // are handed over, hence 0.
        qint64 lateMs = 0;
        // Readings of A held waiting for B, and of B kept for pairing (each).
        std::size_t maxHeld = 1024;
    };
    // Half the 100 ms interval at the meter's usual rate of 10 readings a second.
    static constexpr qint64 kStartToleranceMs = 50;

    struct Counts {
        quint64 paired = 0;
        quint64 unpairedA = 0; // readings of A without a B within tolerance
        quint64 unpairedB = 0; // readings of B that no reading of A chose
    };

    using Sink = std::function<void(const ReadingPair&)>;
    ReadingPairer(Options options, Sink sink);

    // Where each meter's elapsedMs counts from on the common clock (0 by default): set when the
    // meter starts a run.
    void setOriginA(qint64 ms) { m_a.originMs = ms; }
    void setOriginB(qint64 ms) { m_b.originMs = ms; }

    void addA(const Reading& reading);
    void addB(const Reading& reading);
    // B's link was lost or its run ended: no B reading is coming for the held readings of A,
    // which are decided now; the next pair starts a new stretch, never bridging the loss.
    void endOfB();
    // A's link was lost or its run ended: the next pair starts a new stretch. Held readings of A
    // still wait for B's next reading (or endOfB(), finish()): A's own clock has stopped.
    void endOfA();
    // Both are done: everything held is decided and every B kept is counted.
    void finish();

    [[nodiscard]] const Counts& counts() const { return m_counts; }
    // The tolerance in force now (ms).
    [[nodiscard]] qint64 toleranceMs() const;
    [[nodiscard]] std::size_t heldA() const { return m_held.size(); }

private:
    struct Timed {
        Reading reading;
        qint64 ms = 0;
        bool used = false; // for B: chosen by some A
    };
    struct Side {
        qint64 originMs = 0;
        std::optional<qint64> newestMs;
        ReadingPauses pauses;
    };

    // Accepts the reading's time on its side; nullopt when it went backwards.
    std::optional<qint64> accept(Side& side, const Reading& reading);
    // Decides the held readings that can be decided (all of them when `force`).
    void resolve(bool force);
    // Pairs the oldest held reading with its nearest B, or counts it unpaired.
    void decideOldest();
    // Lets go of B readings that no reading of A, held or to come, can choose.
    void pruneB();
    void dropOldestB();
    void unpairA();

    Options m_options;
    Sink m_sink;
    Side m_a;
    Side m_b;
    std::deque<Timed> m_held; // readings of A, oldest first
    std::deque<Timed> m_bs;   // readings of B, times strictly increasing
    Counts m_counts;
    bool m_breakBefore = true;
};

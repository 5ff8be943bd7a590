#pragma once
#include "ble_central.h"
#include "instrument_core.h"
#include "meter_scope.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// The meters of one run: the first is the program's own measuring core (the only one unless
// the user adds more), each added one a core of its own, on the same timers, store, central and
// notifier. Every meter has its own link, record, session log, statistics and alarms, and its
// own display values; what one meter's parts do runs in that meter's scope (meter_scope.h). The
// saved choices (readout, factor, colours, language, reconnection) are the program's, shared.
class MeterSet final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxMeters = 4;

    // `first` and every port must outlive the set. The added meters record in `places`, without
    // a pointData.txt of their own.
    MeterSet(InstrumentCore& first, const InstrumentPorts& ports, InstrumentCore::Places places,
             QObject* parent = nullptr);
    ~MeterSet() override;

    [[nodiscard]] int count() const { return int(m_added.size()) + 1; }
    [[nodiscard]] InstrumentCore& core(int index);
    [[nodiscard]] MeterDisplay& display(int index);
    // The user's label; empty: none given.
    [[nodiscard]] QString label(int index) const;
    // The label, else the meter's serial, else its address, else "Meter n" in the current
    // language.
    [[nodiscard]] QString name(int index) const;
    // The same rule for a meter's parts held outside a set (the API's one-meter run).
    [[nodiscard]] static QString nameOf(int index, const QString& label, const QString& serial,
                                        const QString& address);
    // Where the meter is (or was last) reached; empty before the first meter connected.
    [[nodiscard]] QString address(int index) const;
    // The meter holding `address`, if any.
    [[nodiscard]] std::optional<int> indexOf(const QString& address) const;

    enum class AddResult { Added, Full, AddressTaken, NoAddress };
    // Adds the meter reached at `address` and starts connecting it; on Added, `index` is its
    // place.
    AddResult add(const QString& address, const QString& label = {}, int* index = nullptr);
    // Closes the link of an added meter (index 1 and up), ends its run and forgets it; the first
    // meter stays. False for the first meter or an index out of range.
    bool remove(int index);
    // `label` is trimmed, its control characters dropped and cut to kMaxLabelLength; empty
    // clears it.
    bool rename(int index, const QString& label);
    static constexpr qsizetype kMaxLabelLength = 32;
    [[nodiscard]] static QString cleanLabel(const QString& label);

    // The meter the screens show (0 until the user picks another); its display values are the
    // ones code outside every meter's scope works on.
    [[nodiscard]] int shown() const { return m_shown; }
    // False for an index out of range (nothing changes).
    bool show(int index);
    // Whether the chart draws every meter's curve rather than the shown meter's alone: the
    // user's choice, kept for the run (off at the start).
    [[nodiscard]] bool chartsAll() const { return m_chartsAll; }
    void setChartsAll(bool all) { m_chartsAll = all; }

    // Looks for meters for `durationMs`: every advertisement of a meter that no meter of the
    // set holds comes through scanFound (once per address, its signal strength updated), then
    // scanEnded. A new scan replaces one under way.
    void startScan(int durationMs);
    void stopScan();
    [[nodiscard]] bool isScanning() const { return m_scanning; }

    // Runs `f(core)` in meter `index`'s scope.
    template <typename F> void inScope(int index, F&& f) {
        const MeterScope scope(display(index));
        f(core(index));
    }

signals:
    // A meter was added, removed or renamed.
    void metersChanged();
    // Meter `index` is about to go (its core still lives): whatever uses it lets go now.
    void aboutToRemove(int index);
    // Another meter is shown (the screens rebuild for it).
    void shownChanged(int index);
    void scanFound(const ScanResult& meter);
    void scanEnded();

private:
    class Added;

    InstrumentCore& m_first;
    QString m_firstLabel;
    InstrumentPorts m_ports;
    InstrumentCore::Places m_places;
    std::vector<std::unique_ptr<Added>> m_added;
    int m_shown = 0;
    bool m_chartsAll = false;
    bool m_scanning = false;
    quint64 m_scanGeneration = 0;
    QMetaObject::Connection m_scanSubscription;
};

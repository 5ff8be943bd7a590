/*
 * Keeps a list of meters in which index 0 is the measuring core handed in and index i from 1 up is
 * element i - 1 of a vector of cores built here. An added meter's core is built, told to connect,
 * closed and destroyed in a scope on its own display values. Addresses tie the rest together: they
 * refuse duplicates, keep the first meter's scan off the added ones and filter what a scan
 * reports.
 */
#include "meter_set.h"
#include "ble_manage.h"
#include "ble_matching.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "meter_ports.h"
#include "timers.h"

#include <QPointer>

// An added meter: its display values, its label and its core (whose parts work in its scope).
class MeterSet::Added {
public:
    Added(const InstrumentPorts& ports, const InstrumentCore::Places& places,
          const QString& address, QString label)
        : display(MeterDisplay::fresh()), label(std::move(label)) {
        // Code run by the core's constructor that asks Global for the current meter must find this
        // display, not the one on screen.
        const MeterScope scope(display);
        core = std::make_unique<InstrumentCore>(ports, places, display);
        core->central().setAddress(address);
        core->bleManager().setOwnAddress(address);
    }
    ~Added() {
        // Resetting the core here keeps its teardown inside the scope; left to member destruction,
        // it would run after the scope had ended.
        const MeterScope scope(display);
        core.reset();
    }
    Added(const Added&) = delete;
    Added& operator=(const Added&) = delete;

    MeterDisplay display;
    QString label;
    std::unique_ptr<InstrumentCore> core;
};

MeterSet::MeterSet(InstrumentCore& first, const InstrumentPorts& ports,
                   InstrumentCore::Places places, QObject* parent)
    : QObject(parent), m_first(first), m_ports(ports), m_places(std::move(places)) {
    m_places.pointDataFile = false;
    // The connect button's scan leaves the added meters' addresses alone.
    m_first.bleManager().setHeldElsewhere([this](const QString& address) {
        const std::optional<int> index = indexOf(address);
        // Index 0 is the first meter itself, whose own address must stay open to it.
        return index && *index > 0;
    });
}

// The first core outlives the set, so the callback that captures this is cleared, and the global
// display goes back to meter 0 before the added displays are destroyed.
MeterSet::~MeterSet() {
    stopScan();
    show(0);
    m_first.bleManager().setHeldElsewhere({});
    // The added meters go last first, each in its own scope.
    while (!m_added.empty())
        m_added.pop_back();
}

InstrumentCore& MeterSet::core(int index) {
    Q_ASSERT(index >= 0 && index < count());
    return index == 0 ? m_first : *m_added[std::size_t(index - 1)]->core;
}

MeterDisplay& MeterSet::display(int index) {
    Q_ASSERT(index >= 0 && index < count());
    return index == 0 ? Global::firstMeter() : m_added[std::size_t(index - 1)]->display;
}

QString MeterSet::label(int index) const {
    if (index < 0 || index >= count())
        return {};
    return index == 0 ? m_firstLabel : m_added[std::size_t(index - 1)]->label;
}

QString MeterSet::address(int index) const {
    if (index < 0 || index >= count())
        return {};
    if (index > 0)
        return m_added[std::size_t(index - 1)]->core->central().address();
    const BleManager& manager = m_first.bleManager();
    if (manager.connectedAddress)
        return *manager.connectedAddress;
    if (manager.connectedDevice)
        return manager.connectedDevice->address;
    return manager.targetAddress.value_or(QString());
}

QString MeterSet::name(int index) const {
    if (index < 0 || index >= count())
        return {};
    auto& self = const_cast<MeterSet&>(*this);
    return nameOf(index, label(index), self.core(index).data().serialNumber, address(index));
}

QString MeterSet::nameOf(int index, const QString& label, const QString& serial,
                         const QString& address) {
    if (!label.isEmpty())
        return label;
    if (!serial.isEmpty())
        return serial;
    if (!address.isEmpty())
        return address;
    return S::current().meterNumbered().arg(index + 1);
}

std::optional<int> MeterSet::indexOf(const QString& address) const {
    // The first meter may have no address yet, and an empty search must not match it.
    if (address.isEmpty())
        return std::nullopt;
    for (int index = 0; index < count(); ++index)
        if (blelink::sameAddress(this->address(index), address))
            return index;
    return std::nullopt;
}

MeterSet::AddResult MeterSet::add(const QString& address, const QString& label, int* index) {
    if (address.trimmed().isEmpty())
        return AddResult::NoAddress;
    if (indexOf(address))
        return AddResult::AddressTaken;
    // Tested last, so a duplicate address in a full set is reported as AddressTaken.
    if (count() >= kMaxMeters)
        return AddResult::Full;
    m_added.push_back(std::make_unique<Added>(m_ports, m_places, address, cleanLabel(label)));
    const int added = count() - 1;
    if (index)
        *index = added;
    inScope(added, [&address](InstrumentCore& core) { core.bleManager().connectDevice(address); });
    emit metersChanged();
    return AddResult::Added;
}

bool MeterSet::remove(int index) {
    if (index < 1 || index >= count())
        return false;
    // The screens and the derived channels leave the meter before it goes.
    if (m_shown == index)
        show(0);
    emit aboutToRemove(index);
    inScope(index, [](InstrumentCore& core) { core.bleManager().closeForExit({}); });
    m_added.erase(m_added.begin() + (index - 1));
    // Later meters moved down one: with 3 shown and 1 removed, the shown meter is now 2. Its
    // display stays where it was in memory, since the vector holds pointers, so no shownChanged is
    // needed.
    if (m_shown > index)
        --m_shown;
    emit metersChanged();
    return true;
}

bool MeterSet::show(int index) {
    if (index < 0 || index >= count())
        return false;
    if (index == m_shown)
        return true;
    m_shown = index;
    Global::showMeter(display(index));
    emit shownChanged(index);
    return true;
}

void MeterSet::startScan(int durationMs) {
    stopScan();
    m_scanning = true;
    const quint64 scan = ++m_scanGeneration;
    m_scanSubscription =
        connect(&m_ports.central, &BleCentral::scanResult, this, [this](const ScanResult& result) {
            // The addresses are looked up for each result, so a meter added during the scan is no
            // longer reported.
            if (result.name.contains(kMeterNamePart) && !indexOf(result.address))
                emit scanFound(result);
        });
    m_ports.central.startScan();
    // singleShot returns nothing to cancel, so the timer carries its scan's number. If scan 1 is
    // restarted, stopping makes the count 2 and the new scan is 3; the first timer then finds its
    // 1 out of date.
    m_ports.timers.singleShot(durationMs, [self = QPointer<MeterSet>(this), scan] {
        if (self && self->m_scanGeneration == scan)
            self->stopScan();
    });
}

void MeterSet::stopScan() {
    if (!m_scanning)
        return;
    m_scanning = false;
    ++m_scanGeneration;
    disconnect(m_scanSubscription);
    // The connect button's scan, if one runs, goes on.
    if (!m_first.bleManager().scanSubscription)
        m_ports.central.stopScan();
    emit scanEnded();
}

bool MeterSet::rename(int index, const QString& label) {
    if (index < 0 || index >= count())
        return false;
    (index == 0 ? m_firstLabel : m_added[std::size_t(index - 1)]->label) = cleanLabel(label);
    emit metersChanged();
    return true;
}

QString MeterSet::cleanLabel(const QString& label) {
    QString clean;
    // Whitespace is tested first because tab and newline are control characters too: "a\tb"
    // becomes "a b", not "ab".
    for (const QChar c : label)
        if (c.isSpace())
            clean += QChar(u' ');
        else if (!c.isNonCharacter() && c.category() != QChar::Other_Control &&
                 c.category() != QChar::Other_Format)
            clean += c;
    // The cut can fall just after a space, hence the second trim: 31 letters, a space and more
    // text end as 31 letters.
    return clean.simplified().left(kMaxLabelLength).trimmed();
}

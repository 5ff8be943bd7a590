// Writes without response on a QtBleLink, answered with their real outcome.
//
// Qt's BlueZ backend turns such a write into WriteValue(bytes, {"type": "command"}) and confirms
// nothing: when BlueZ refuses the value (longer than ATT MTU - 3, no link) Qt only emits
// CharacteristicWriteError on the service, without telling which write failed. It runs its GATT
// jobs one at a time in the order they were asked for, so each write is followed by a read of the
// characteristic's CCCD: when that read is answered, BlueZ has answered the write before it, and
// a refusal in between belongs to the oldest write still waiting.
#include "qt_ble_link.h"

#include "logging.h"

#include <QLowEnergyCharacteristic>

void QtBleLink::writeWithoutResponse(const QString& service, const QString& characteristic,
                                     const QByteArray& bytes, BleCentral::Done done) {
    withService(service, [this, characteristic, bytes, done](QLowEnergyService* found,
                                                             const QString& error) {
        const QLowEnergyCharacteristic target =
            characteristicOf(found, error, characteristic, done);
        if (!target.isValid())
            return;
        const QLowEnergyDescriptor cccd =
            target.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
        if (!cccd.isValid()) {
            // Nothing to read behind it: done when handed to Qt; a refusal reaches the log only.
            found->writeCharacteristic(target, bytes, QLowEnergyService::WriteWithoutResponse);
            deliver(done, {});
            return;
        }
        // Queued first: Qt may report a failure from inside the calls below.
        m_writes.push_back({found, done});
        found->writeCharacteristic(target, bytes, QLowEnergyService::WriteWithoutResponse);
        found->readDescriptor(cccd);
    });
}

void QtBleLink::onWriteRefused(QLowEnergyService* service, const QString& error) {
    if (m_writes.empty() || m_writes.front().service != service || !m_writes.front().done) {
        qCWarning(lcLink).noquote() << "a write to" << m_address << "failed; nobody waits for it";
        return;
    }
    // Its read still follows and removes it.
    deliver(std::exchange(m_writes.front().done, {}), error);
}

void QtBleLink::onWriteFenceRead(QLowEnergyService* service) {
    if (m_writes.empty() || m_writes.front().service != service)
        return;
    BleCentral::Done done = std::move(m_writes.front().done);
    m_writes.pop_front();
    deliver(std::move(done), {}); // nothing when the write was refused and answered already
}

void QtBleLink::failWrites(QLowEnergyService* service, const QString& error) {
    std::deque<PendingWrite> failed;
    std::erase_if(m_writes, [&](PendingWrite& write) {
        if (service && write.service != service)
            return false;
        failed.push_back(std::move(write));
        return true;
    });
    for (PendingWrite& write : failed)
        deliver(std::move(write.done), error);
}

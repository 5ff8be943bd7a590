// The link manager's writes. A write without response carries at most ATT MTU - 3 bytes (BlueZ
// refuses a longer value), so a longer command goes out as consecutive pieces, as the meter's
// serial bridge expects: it forwards the bytes of every piece in the order they arrive.
#include "ble_manage.h"
#include "logging.h"

#include <algorithm>

namespace {
// The ATT MTU every LE link has; a central that does not tell the negotiated one has this.
constexpr int kDefaultAttMtu = 23;
// A write command spends one byte on the opcode and two on the attribute handle.
constexpr int kWriteCommandHeader = 3;
// No attribute value is longer.
constexpr int kMaxAttributeValue = 512;

QList<QByteArray> piecesOf(const QByteArray& bytes, int payload) {
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += payload)
        pieces.append(bytes.mid(at, payload));
    if (pieces.isEmpty())
        pieces.append(bytes); // an empty write is still one write
    return pieces;
}
} // namespace

struct BleManager::PiecedWrite {
    QString address;
    QString service;
    QString characteristic;
    quint64 link = 0;
    QList<QByteArray> pieces;
    qsizetype next = 0;
    BleCentral::Done done;
};

int BleManager::writePayload(const QString& address) const {
    const int mtu = std::max(m_central.maximumMtu(address), kDefaultAttMtu);
    return std::min(mtu - kWriteCommandHeader, kMaxAttributeValue);
}

void BleManager::writeData(const QByteArray& bytes, BleCentral::Done done) {
    if (m_waitingWrites.size() >= kMaxWaitingWrites) {
        qCWarning(lcLink) << "写入队列已满，丢弃" << bytes.size() << "字节";
        if (done)
            done(QStringLiteral("写入队列已满"));
        return;
    }
    m_waitingWrites.push_back({bytes, std::move(done)});
    startNextWrite();
}

void BleManager::startNextWrite() {
    while (!m_writing && !m_waitingWrites.empty()) {
        PendingWrite next = std::move(m_waitingWrites.front());
        m_waitingWrites.pop_front();
        QString error;
        if (!connectedAddress)
            error = QStringLiteral("未连接设备");
        else if (!serviceUuid || !targetCharacteristic)
            error = QStringLiteral("服务或特征值未找到");
        if (!error.isEmpty()) {
            if (next.done)
                next.done(error);
            continue;
        }
        auto write = std::make_shared<PiecedWrite>();
        write->address = *connectedAddress;
        write->service = *serviceUuid;
        write->characteristic = *targetCharacteristic;
        write->link = m_linkGeneration;
        write->pieces = piecesOf(next.bytes, writePayload(write->address));
        write->done = std::move(next.done);
        if (write->pieces.size() > 1)
            qCDebug(lcLink) << "分" << write->pieces.size() << "包写入" << next.bytes.size()
                            << "字节";
        m_writing = true;
        writePiece(std::move(write));
    }
}

void BleManager::writePiece(std::shared_ptr<PiecedWrite> write) {
    const QByteArray piece = write->pieces.at(write->next);
    m_central.writeWithoutResponse(
        write->address, write->service, write->characteristic, piece,
        guarded([this, write](const QString& error) {
            if (!error.isEmpty() || write->link != m_linkGeneration) {
                // The rest would reach the meter as a command with a hole in it.
                const QString reason = error.isEmpty() ? QStringLiteral("连接已变化") : error;
                if (write->pieces.size() > 1)
                    qCWarning(lcLink).noquote() << QStringLiteral("第%1/%2包写入失败，其余不再发送")
                                                       .arg(write->next + 1)
                                                       .arg(write->pieces.size());
                finishWrite(write->done, reason);
                return;
            }
            if (++write->next < write->pieces.size()) {
                writePiece(write);
                return;
            }
            qCInfo(lcLink) << "写入数据成功";
            finishWrite(write->done, {});
        }));
}

void BleManager::finishWrite(const BleCentral::Done& done, const QString& error) {
    m_writing = false;
    if (done)
        done(error);
    startNextWrite();
}

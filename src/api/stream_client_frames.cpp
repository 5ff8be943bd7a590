/*
 * Gathers a WebSocket client's raw bytes and cuts them into frames. takeBytes() appends what has
 * arrived to m_pending and calls takeFrame() until no whole frame is left; the rest waits there
 * for the next readyRead. Once a close frame or refuse() has set m_closing, nothing more is read.
 */
#include "stream_client_frames.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtEndian>

Q_LOGGING_CATEGORY(lcFrames, "korva.api.stream")

namespace {
enum Opcode : quint8 {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA
};
constexpr quint8 kFinal = 0x80;
constexpr quint8 kReservedBits = 0x70;
constexpr quint8 kMasked = 0x80;
} // namespace

StreamClientFrames::StreamClientFrames(QWebSocket& socket, QTcpSocket& tcp)
    : QObject(&socket), m_socket(socket), m_tcp(&tcp) {
    // Qt's reader would take the bytes first: it lets go, and this reads them all.
    QObject::disconnect(&tcp, &QTcpSocket::readyRead, nullptr, nullptr);
    connect(m_tcp, &QTcpSocket::readyRead, this, &StreamClientFrames::takeBytes,
            Qt::DirectConnection);
    // Bytes that arrived before the connection above bring no further readyRead of their own, so
    // they are read at once.
    takeBytes();
}

void StreamClientFrames::takeBytes() {
    if (!m_tcp || m_closing)
        return;
    m_pending += m_tcp->readAll();
    while (!m_closing && takeFrame()) {
    }
}

bool StreamClientFrames::takeFrame() {
    if (m_pending.size() < 2)
        return false;
    const auto first = quint8(m_pending[0]);
    const auto second = quint8(m_pending[1]);
    const quint8 opcode = first & 0x0F;
    // The first two bytes are enough for this check, so an unmasked frame is refused without
    // waiting for its payload.
    if ((second & kMasked) == 0) {
        refuse(QWebSocketProtocol::CloseCodeProtocolError,
               QStringLiteral("frames from a client must be masked"));
        return false;
    }
    // Opcodes 0x3 to 0x7 and 0xB to 0xF fall outside both ranges.
    const bool known = opcode <= Binary || (opcode >= Close && opcode <= Pong);
    if ((first & kReservedBits) != 0 || !known) {
        refuse(QWebSocketProtocol::CloseCodeProtocolError,
               QStringLiteral("reserved bits or opcode"));
        return false;
    }
    qsizetype header = 2;
    quint64 length = second & 0x7F;
    if (length == 126) {
        if (m_pending.size() < 4)
            return false;
        length = qFromBigEndian<quint16>(m_pending.constData() + 2);
        header = 4;
    } else if (length == 127) {
        if (m_pending.size() < 10)
            return false;
        length = qFromBigEndian<quint64>(m_pending.constData() + 2);
        header = 10;
    }
    // Tested before the payload is waited for and before the length is narrowed to qsizetype: a
    // huge 64-bit length can neither make m_pending grow to match nor overflow the sum below.
    if (length > quint64(kMaxFrameBytes)) {
        refuse(QWebSocketProtocol::CloseCodeTooMuchData,
               QStringLiteral("the stream takes no messages"));
        return false;
    }
    // The 4 is the masking key between header and payload. A payload of 200 bytes has the length
    // mark 126, so the header is 4 and the whole frame 4 + 4 + 200 = 208 bytes.
    const qsizetype whole = header + 4 + qsizetype(length);
    if (m_pending.size() < whole)
        return false;
    const char* mask = m_pending.constData() + header;
    QByteArray payload = m_pending.mid(header + 4, qsizetype(length));
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char(payload[i] ^ mask[i % 4]);
    // Only now may the frame go: mask points into m_pending until the payload is unmasked.
    m_pending.remove(0, whole);

    switch (opcode) {
    case Ping: {
        // A pong with the ping's payload, unmasked as a server's frames are; written whole
        // between the stream's own frames, which Qt writes whole too.
        if ((first & kFinal) == 0 || payload.size() > 125)
            break;
        QByteArray pong;
        pong.append(char(kFinal | Pong));
        // At most 125, so the size fits the seven length bits and leaves the mask bit clear.
        pong.append(char(payload.size()));
        pong.append(payload);
        m_tcp->write(pong);
        break;
    }
    case Close: {
        m_closing = true;
        // The client's own code is sent back; a close frame too short to hold one is answered with
        // 1000.
        quint16 code = QWebSocketProtocol::CloseCodeNormal;
        if (payload.size() >= 2)
            code = qFromBigEndian<quint16>(payload.constData());
        m_socket.close(QWebSocketProtocol::CloseCode(code));
        return false;
    }
    default:
        break; // data and pongs: the stream takes no messages
    }
    return true;
}

void StreamClientFrames::refuse(int code, const QString& why) {
    m_closing = true;
    m_pending.clear();
    qCWarning(lcFrames).noquote() << "closed a stream client:" << why;
    m_socket.close(QWebSocketProtocol::CloseCode(code), why);
}

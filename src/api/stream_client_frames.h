#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>

class QTcpSocket;
class QWebSocket;

// Reads what a stream client sends, in place of Qt WebSockets 6.4, which takes frames that are
// not masked: a client must mask every frame and a server must close the connection on one that
// is not (RFC 6455, 5.1). The stream takes no messages, so the client's frames are only followed:
// a ping is answered with a pong, a close is answered and closes, data is dropped, and a frame
// without a mask, with reserved bits or opcodes, or over kMaxFrameBytes closes the client
// (1002, 1009). It takes the socket's readyRead from Qt's reader, which then reads nothing;
// the stream's own frames and the close are still written by the QWebSocket.
class StreamClientFrames : public QObject {
    Q_OBJECT
public:
    // `tcp` is the connection `socket` was upgraded from.
    StreamClientFrames(QWebSocket& socket, QTcpSocket& tcp);

    // The stream takes no messages from clients; a larger frame closes the client.
    static constexpr qsizetype kMaxFrameBytes = 1024;

private:
    void takeBytes();
    // One whole frame at the front of m_pending: true when it was taken and reading goes on.
    bool takeFrame();
    void refuse(int code, const QString& why);

    QWebSocket& m_socket;
    QPointer<QTcpSocket> m_tcp;
    QByteArray m_pending;
    bool m_closing = false;
};

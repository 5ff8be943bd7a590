#pragma once
#include <QByteArray>
#include <QtGlobal>

// How a listening socket of the program (the local API, SCPI) bounds its clients, so that idle or
// slow connections can neither pile up nor lock out a client that behaves:
// - at most `maxConnections` open at once; one more closes the least recently active (a client
//   that finished a request lately stays, a connection that never finished one goes first);
// - a request (an HTTP request, a SCPI line) begun must be whole within `requestTimeoutMs`, so a
//   client that sends a byte now and then cannot hold its place; with `timeFirstRequest` a new
//   connection's first request must be whole that soon after it opened (HTTP clients send at
//   once; a SCPI session may sit open a while before its first command);
// - a connection that sends no request for `idleTimeoutMs` is closed;
// - at most `maxPendingBytes` of a request not yet handled (0: the server reads everything
//   itself and bounds its own lines); a larger one gets `oversizeReply` and is closed.
// Connections that became a stream (a WebSocket) are bounded by the stream's own limit and
// leave these rules.
struct ConnectionPolicy {
    int maxConnections = 80;
    int requestTimeoutMs = 10'000;
    int idleTimeoutMs = 120'000;
    bool timeFirstRequest = true;
    qint64 maxPendingBytes = 0;
    QByteArray oversizeReply;
    // The listener looks at its connections this often (timeouts are checked then).
    static constexpr int kSweepMs = 1000;
};

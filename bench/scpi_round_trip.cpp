// The SCPI interface next to the local HTTP API, on one program core (ProgramOnFakes) fed 100
// readings/s on the main thread as the link does; the clients run on their own thread over
// loopback sockets, as a VISA tool or a script would:
//   READ?      round trip of 1,000 queries (each waits for the next reading: at 100/s that is
//              up to 10 ms of the figure), and from the reading entering the record to the
//              client having the reply
//   FETC?      round trip of 1,000 queries (the latest reading at once: the protocol's cost)
//   GET /api/v1/reading  round trip of 1,000 requests on one keep-alive connection
//   FETC:ARR?  every 100 ms for 10 s: readings delivered per second, lost, reply round trip;
//              then one reply of a full buffer (10,000 readings)
#include "global.h"
#include "local_api.h"
#include "program_on_fakes.h"
#include "scpi_instruments.h"
#include "scpi_server.h"
#include "scpi_session.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRate = 100;
constexpr int kQueries = 1000;
constexpr int kArraySeconds = 10;

using Clock = std::chrono::steady_clock;

// When the main thread last handed a reading to the record.
std::atomic<std::int64_t> lastFedNs{0};

// Steady-clock time as a plain integer so it fits an atomic: the main thread stores it and the
// client thread subtracts it from its own reading of the same clock.
std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes the values by copy because nth_element reorders them. The index is cut down, not
// interpolated: for 1000 values, p = 0.99 gives 0.99 * 999 = 989.01, so element 989 of the sorted
// order. The list must not be empty, as size() - 1 would wrap around.
double percentile(std::vector<double> values, double p) {
    const auto index = std::size_t(p * double(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(index), values.end());
    return values[index];
}

void printFigures(const char* name, const std::vector<double>& ms) {
    std::printf("%-28s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", name, ms.size(),
                percentile(ms, 0.5), percentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()));
}

// Sends one query and blocks until a whole reply line is there. The line keeps its newline, so an
// empty result means a timeout or a lost connection, while a reply without values still has one
// character.
QByteArray scpiQuery(QTcpSocket& socket, const QByteArray& query) {
    socket.write(query + '\n');
    socket.flush();
    // A long reply arrives in several pieces, so the wait repeats until a newline is buffered. The
    // 5 s limit starts again with each piece.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(5000))
            return {};
    }
    return socket.readLine();
}

// One HTTP/1.1 GET on a keep-alive connection; the body.
QByteArray httpGet(QTcpSocket& socket, const QByteArray& path) {
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    socket.flush();
    QByteArray buffer;
    // -1 means the end of the headers has not been seen yet; the length is worked out once, when
    // it is.
    qsizetype headerEnd = -1;
    qsizetype length = -1;
    while (true) {
        if (headerEnd < 0) {
            headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                const QByteArray headers = buffer.left(headerEnd).toLower();
                const qsizetype at = headers.indexOf("content-length:");
                // 15 is the length of "content-length:", matched in lower case because header
                // names ignore case. Without that header the body counts as empty.
                length =
                    at < 0 ? 0 : headers.mid(at + 15).split('\r').first().trimmed().toLongLong();
            }
        }
        // The 4 skips the blank line that ends the headers. Waiting for exactly the announced
        // length leaves the connection ready for the next request, as the server does not close it
        // to mark the end.
        if (headerEnd >= 0 && buffer.size() >= headerEnd + 4 + length)
            return buffer.mid(headerEnd + 4, length);
        if (!socket.waitForReadyRead(5000))
            return {};
        buffer += socket.readAll();
    }
}

// Filled by the client thread alone; main reads it only after that thread has ended, so it needs
// no lock.
struct Results {
    std::vector<double> read, readAfterReading, fetch, http, arrayPoll;
    qint64 arrayValues = 0;
    double arraySeconds = 0;
    double fullArrayMs = 0;
    qsizetype fullArrayBytes = 0;
    bool failed = false;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "korva.*.info=false;korva.*.debug=false");
    ProgramOnFakes program;
    Global::meter().isConnected = true;
    program.data->update("RA3\r\n");
    LocalApi api(*program.data, *program.figures, *program.bleManager, *program.controls,
                 *program.sessionLog, program.clock);
    ScpiInstruments instruments(*program.data, *program.controls, program.clock);
    ScpiServer scpi(instruments);
    if (!api.start(LocalApiOptions()) || !scpi.start(ScpiServerOptions()))
        return 1;
    // The ports are copied out here so that the client thread works with plain numbers and does
    // not call into the servers, which live on the main thread.
    const quint16 apiPort = api.port();
    const quint16 scpiPort = scpi.port();

    std::atomic<qint64> readingsSent{0};
    // The client raises fillBuffer and waits for bufferFilled. The extra readings are thus added
    // by the timer on the main thread, like the others.
    std::atomic<bool> fillBuffer{false};
    std::atomic<bool> bufferFilled{false};
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pace, &QTimer::timeout, [&] {
        // exchange clears the request as it reads it, so one request fills the buffer once.
        if (fillBuffer.exchange(false)) {
            for (std::size_t i = 0; i < ScpiSession::kMaxUnfetched; ++i)
                program.data->update("PO12.34\r\n");
            bufferFilled = true;
        }
        // Stamped before the update, so the reading-to-reply figure includes decoding the reading
        // and passing it on.
        lastFedNs = nowNs();
        // The power steps through 50 values from 10.00 to 14.90: after 37 readings it is 10.0 +
        // 3.7, sent as "PO13.70".
        program.data->update(QByteArray("PO") +
                             QByteArray::number(10.0 + double(readingsSent % 50) / 10.0, 'f', 2) +
                             "\r\n");
        ++readingsSent;
    });
    pace.start(1000 / kRate);

    Results results;
    QThread* client = QThread::create([&] {
        // Both sockets are created inside the thread that uses them, as Qt requires. Their
        // blocking waits need no event loop here.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, scpiPort);
        QTcpSocket http;
        http.connectToHost(QHostAddress::LocalHost, apiPort);
        if (!socket.waitForConnected(5000) || !http.waitForConnected(5000)) {
            results.failed = true;
            return;
        }
        for (int i = 0; i < kQueries; ++i) {
            const auto start = Clock::now();
            if (scpiQuery(socket, "READ?").isEmpty())
                results.failed = true;
            // Taken as soon as the reply is in. It refers to the newest reading fed, which is the
            // one answered as long as the reply arrives before the next tick, 10 ms later.
            results.readAfterReading.push_back(double(nowNs() - lastFedNs) / 1e6);
            results.read.push_back(msSince(start));
        }
        for (int i = 0; i < kQueries; ++i) {
            const auto start = Clock::now();
            if (scpiQuery(socket, "FETC?").isEmpty())
                results.failed = true;
            results.fetch.push_back(msSince(start));
        }
        for (int i = 0; i < kQueries; ++i) {
            const auto start = Clock::now();
            if (httpGet(http, "/api/v1/reading").isEmpty())
                results.failed = true;
            results.http.push_back(msSince(start));
        }
        (void)scpiQuery(socket, "FETC:ARR?");
        // The query just before this collects what gathered during the earlier phases, so the
        // count and the clock start together.
        const auto arrayStart = Clock::now();
        while (msSince(arrayStart) < kArraySeconds * 1000.0) {
            // The pause comes on top of the round trip, so a poll covers slightly more than 100
            // ms, or about 10 readings.
            QThread::msleep(100);
            const auto start = Clock::now();
            const QByteArray reply = scpiQuery(socket, "FETC:ARR?");
            results.arrayPoll.push_back(msSince(start));
            // Values are separated by commas, so three values hold two commas and count as 2 + 1.
            // A bare newline means no new reading and must not count as one.
            if (reply.trimmed().size() > 0)
                results.arrayValues += reply.count(',') + 1;
        }
        // The last poll may end after the 10 s mark, so the rate is divided by the time really
        // taken.
        results.arraySeconds = msSince(arrayStart) / 1000.0;
        (void)scpiQuery(socket, "FETC:ARR?");
        // Raised only after the previous reply has emptied the buffer.
        fillBuffer = true;
        while (!bufferFilled)
            QThread::msleep(5);
        // The clock starts once the buffer is full, which keeps the filling out of the figure.
        const auto start = Clock::now();
        const QByteArray full = scpiQuery(socket, "FETC:ARR?");
        results.fullArrayMs = msSince(start);
        results.fullArrayBytes = full.size();
    });
    // With app as the receiver, quit is queued to the main thread, so it also takes effect if the
    // client finishes before exec() starts.
    QObject::connect(client, &QThread::finished, &app, &QCoreApplication::quit);
    client->start();
    // This loop runs the timer and answers the sockets; without it the client's queries would time
    // out.
    app.exec();
    // finished is emitted shortly before the thread really ends, so the wait is needed before
    // deleting it and reading the results.
    client->wait();
    delete client;
    // Checked before printing because a failed connection leaves the lists empty, and the
    // percentiles need at least one value.
    if (results.failed || results.read.empty()) {
        std::fprintf(stderr, "a query went unanswered\n");
        return 1;
    }
    std::printf("readings fed at %d/s on the main thread; clients on their own thread\n", kRate);
    printFigures("SCPI READ? round trip", results.read);
    printFigures("SCPI READ? reading to reply", results.readAfterReading);
    printFigures("SCPI FETC? round trip", results.fetch);
    printFigures("HTTP GET /api/v1/reading", results.http);
    printFigures("SCPI FETC:ARR? every 100 ms", results.arrayPoll);
    std::printf("FETC:ARR? delivered %.1f readings/s over %.1f s (fed %d/s)\n",
                double(results.arrayValues) / results.arraySeconds, results.arraySeconds, kRate);
    std::printf("FETC:ARR? of a full buffer (%zu readings, %lld bytes): %.3f ms\n",
                ScpiSession::kMaxUnfetched, static_cast<long long>(results.fullArrayBytes),
                results.fullArrayMs);
    return 0;
}

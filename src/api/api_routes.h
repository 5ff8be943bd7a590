#pragma once
#include "reading.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

class BleManager;
class Controls;
class Data;
class ReadingFigures;
class SessionLog;

// One request as the routes see it: the transport (Qt HTTP Server) is left outside, so the
// rules can be read in one place.
struct ApiRequest {
    QByteArray method; // "GET", "POST", ...
    QString host;      // the host name of the Host header, without the port
    QString path;
    QByteArray authorization; // the Authorization header, empty when absent
    QByteArray body;
    QByteArray origin{}; // the Origin header a browser sends, empty when absent
};

struct ApiReply {
    int status = 200;
    QJsonObject body;
    QByteArray allow; // the Allow header of a 405
};

// True for an IP address or "localhost" (the host of a Host or Origin header). A web page whose
// own name was made to point at this computer, or that runs on another site, names neither and
// is turned away (403), so a browser cannot be used to read or command the meter.
[[nodiscard]] bool isAddressOrLocalhost(const QString& host);
// True for an Origin header of a page of this computer: its host is "localhost" or a loopback
// address (127.0.0.0/8, ::1). A page served from any other address, a raw IP such as
// http://203.0.113.5 included, may not read the stream or send commands through a browser.
[[nodiscard]] bool isOwnOrigin(const QByteArray& origin);

// The endpoints of /api/v1. Reads answer from the measurement record; commands are the screens'
// own actions (Controls) and need the bearer token.
class ApiRoutes {
public:
    ApiRoutes(Data& data, ReadingFigures& figures, BleManager& link, Controls& controls,
              SessionLog& log);

    static constexpr qsizetype kMaxBodyBytes = 4096;

    [[nodiscard]] ApiReply handle(const ApiRequest& request);
    // The SHA-256 hex of the token; empty: no token, so commands are refused (403).
    void setTokenHash(const QByteArray& hash) { m_tokenHash = hash; }
    void setLastReading(const Reading& event) { m_lastReading = event; }

private:
    struct Route;
    [[nodiscard]] ApiReply command(const Route& route, const ApiRequest& request);
    [[nodiscard]] bool authorised(const QByteArray& authorization) const;
    [[nodiscard]] ApiReply status();
    [[nodiscard]] ApiReply reading();
    [[nodiscard]] ApiReply statistics();
    [[nodiscard]] ApiReply zero(const QJsonObject& body);
    [[nodiscard]] ApiReply resetEnergy(const QJsonObject& body);
    [[nodiscard]] ApiReply range(const QJsonObject& body);
    [[nodiscard]] ApiReply wavelength(const QJsonObject& body);
    [[nodiscard]] ApiReply refreshRate(const QJsonObject& body);
    [[nodiscard]] ApiReply loggingInterval(const QJsonObject& body);
    [[nodiscard]] ApiReply mark(const QJsonObject& body);

    Data& m_data;
    ReadingFigures& m_figures;
    BleManager& m_link;
    Controls& m_controls;
    SessionLog& m_log;
    QByteArray m_tokenHash;
    std::optional<Reading> m_lastReading;
};

#pragma once
#include "reading.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class BleManager;
class Controls;
class Data;
class DerivedChannels;
class MeterSet;
class ReadingFigures;
class SessionLog;
struct MeterDisplay;

// One request as the routes see it: the transport (Qt HTTP Server) is left outside, so the
// rules can be read in one place.
struct ApiRequest {
    QByteArray method; // "GET", "POST", ...
    QString host;      // the host name of the Host header, without the port
    QString path;
    QByteArray authorization; // the Authorization header, empty when absent
    QByteArray body;
    QByteArray origin{}; // the Origin header a browser sends, empty when absent
    QString query{};     // the URL's query without its '?' ("meter=1"), empty when absent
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
// own actions (Controls) and need the bearer token. Every endpoint but /meters speaks for one
// meter: the one `?meter=N` names (0 the first), the first without it; it runs in that meter's
// scope.
class ApiRoutes {
public:
    // The first meter's parts.
    ApiRoutes(Data& data, ReadingFigures& figures, BleManager& link, Controls& controls,
              SessionLog& log);

    static constexpr qsizetype kMaxBodyBytes = 4096;

    // From now on the added meters of `meters` (whose first meter's parts are the ones above)
    // answer too, and /meters lists them and `derived`'s channels; both must outlive the routes.
    void follow(MeterSet& meters, DerivedChannels& derived);

    [[nodiscard]] ApiReply handle(const ApiRequest& request);
    // The SHA-256 hex of the token; empty: no token, so commands are refused (403).
    void setTokenHash(const QByteArray& hash) { m_tokenHash = hash; }
    // The first meter's last reading.
    void setLastReading(const Reading& event) { setLastReading(m_data, event); }
    // The last reading of the meter whose record is `meter`.
    void setLastReading(const Data& meter, const Reading& event);
    // The meter whose record is `meter` goes: its last reading with it.
    void forget(const Data& meter);

private:
    struct Route;
    // The parts of the meter a request speaks for.
    struct Meter {
        int index;
        Data& data;
        ReadingFigures& figures;
        BleManager& link;
        Controls& controls;
        SessionLog& log;
        MeterDisplay& display;
    };
    [[nodiscard]] std::optional<Meter> meter(int index);
    [[nodiscard]] const Reading* lastReading(const Data& meter) const;
    [[nodiscard]] ApiReply command(const Route& route, const Meter& meter,
                                   const ApiRequest& request);
    [[nodiscard]] bool authorised(const QByteArray& authorization) const;
    [[nodiscard]] ApiReply meters();
    [[nodiscard]] ApiReply status(const Meter& meter);
    [[nodiscard]] ApiReply reading(const Meter& meter);
    [[nodiscard]] ApiReply statistics(const Meter& meter);
    [[nodiscard]] ApiReply zero(const Meter& meter, const QJsonObject& body);
    [[nodiscard]] ApiReply resetEnergy(const Meter& meter, const QJsonObject& body);
    [[nodiscard]] ApiReply range(const Meter& meter, const QJsonObject& body);
    [[nodiscard]] ApiReply wavelength(const Meter& meter, const QJsonObject& body);
    [[nodiscard]] ApiReply refreshRate(const Meter& meter, const QJsonObject& body);
    [[nodiscard]] ApiReply loggingInterval(const Meter& meter, const QJsonObject& body);
    [[nodiscard]] ApiReply mark(const Meter& meter, const QJsonObject& body);

    Data& m_data;
    ReadingFigures& m_figures;
    BleManager& m_link;
    Controls& m_controls;
    SessionLog& m_log;
    MeterSet* m_meters = nullptr;
    DerivedChannels* m_derived = nullptr;
    QByteArray m_tokenHash;
    // Each meter's last reading, by its record.
    std::vector<std::pair<const Data*, Reading>> m_lastReadings;
};

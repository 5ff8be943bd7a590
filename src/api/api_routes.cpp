/*
 * Answers the API's requests: handle() checks where a request comes from, finds its row in a table
 * of endpoints, picks the meter and enters that meter's scope. Reads are then called directly,
 * while commands pass through command(), which checks the token and parses the body first.
 * Refusals are ordinary ApiReply values with an error body. Meter 0 is made of the constructor's
 * parts; other meters and the derived channels are reachable only after follow(). Last readings
 * are pushed in through setLastReading() and found by the address of the meter's record, so
 * forget() has to be called when a record goes.
 */
#include "api_routes.h"
#include "api_json.h"
#include "api_token.h"
#include "ble_manage.h"
#include "controls.h"
#include "data_process.h"
#include "derived_channel_log.h"
#include "derived_channels.h"
#include "meter_scope.h"
#include "meter_set.h"
#include "run_marks.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace {

// Leaves the Allow header empty; the 405 branch of handle() fills it in afterwards.
ApiReply failure(int status, const QString& text) {
    return ApiReply{status, api_json::error(text), {}};
}

// 202 says that the command was accepted, not that the meter has already carried it out.
ApiReply sent(const QString& command) {
    return ApiReply{202, QJsonObject{{QStringLiteral("sent"), command}}, {}};
}

// The reply to a meter command as the controls answered it; the limits are theirs, so a value
// beyond them gets `outOfRange`.
ApiReply replyTo(const Controls::Result& result, const QString& outOfRange) {
    // Without a default label a compiler can warn when an outcome is added but not handled here.
    // Done leaves the switch and is answered below it.
    switch (result.outcome) {
    case Controls::Outcome::OutOfRange:
        return failure(400, outOfRange);
    case Controls::Outcome::NotConnected:
        return failure(409, QStringLiteral("the meter is not connected"));
    case Controls::Outcome::Done:
        break;
    }
    return sent(result.command);
}
} // namespace

// One table row. Each row must set one of the three pointers: handle() tries `all`, then `read`,
// and anything else reaches command(), which calls `write` without testing it.
struct ApiRoutes::Route {
    QString path;
    QByteArray method;
    ApiReply (ApiRoutes::*read)(const Meter&) = nullptr;
    ApiReply (ApiRoutes::*write)(const Meter&, const QJsonObject&) = nullptr;
    // An endpoint of every meter (/meters), which takes no ?meter.
    ApiReply (ApiRoutes::*all)() = nullptr;
};

// QHostAddress takes an IPv6 address without brackets, so "[::1]" is cut to "::1" first. It only
// parses and never looks a name up, so a DNS name fails, as does an empty host.
bool isAddressOrLocalhost(const QString& host) {
    QString name = host;
    if (name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    return name.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           !QHostAddress(name).isNull();
}

bool isOwnOrigin(const QByteArray& origin) {
    const QString host = QUrl(QString::fromLatin1(origin)).host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// All five parts are kept as references and must outlive this object.
ApiRoutes::ApiRoutes(Data& data, ReadingFigures& figures, BleManager& link, Controls& controls,
                     SessionLog& log)
    : m_data(data), m_figures(figures), m_link(link), m_controls(controls), m_log(log) {}

void ApiRoutes::follow(MeterSet& meters, DerivedChannels& derived) {
    m_meters = &meters;
    m_derived = &derived;
}

// Keeps one entry per record: a known record's reading is overwritten in place, a new record gets
// an entry of its own.
void ApiRoutes::setLastReading(const Data& meter, const Reading& event) {
    for (auto& [data, last] : m_lastReadings)
        if (data == &meter) {
            last = event;
            return;
        }
    m_lastReadings.emplace_back(&meter, event);
}

// Entries are keyed by address, so one left behind could be taken for the reading of a later
// record at the same address. A record without an entry changes nothing.
void ApiRoutes::forget(const Data& meter) {
    std::erase_if(m_lastReadings, [&meter](const auto& entry) { return entry.first == &meter; });
}

// The pointer leads into the vector: setLastReading() and forget() can move or remove entries, so
// use it at once and do not store it. Null means no reading yet.
const Reading* ApiRoutes::lastReading(const Data& meter) const {
    for (const auto& [data, last] : m_lastReadings)
        if (data == &meter)
            return &last;
    return nullptr;
}

// Index 0 never asks the meter set, so it works before follow(). With a count of 3, indexes 1 and
// 2 are found, while -1 and 3 give nothing. The result holds references to the meter's parts and
// is meant for one request.
std::optional<ApiRoutes::Meter> ApiRoutes::meter(int index) {
    if (index == 0)
        return Meter{0, m_data, m_figures, m_link, m_controls, m_log, Global::firstMeter()};
    if (!m_meters || index < 0 || index >= m_meters->count())
        return std::nullopt;
    InstrumentCore& core = m_meters->core(index);
    return Meter{index,           core.data(),       core.figures(),          core.bleManager(),
                 core.controls(), core.sessionLog(), m_meters->display(index)};
}

ApiReply ApiRoutes::handle(const ApiRequest& request) {
    // Built once, on the first call. Rows that stop early leave their remaining pointers null
    // through the defaults in Route.
    static const Route routes[] = {
        {QStringLiteral("/api/v1/meters"), "GET", nullptr, nullptr, &ApiRoutes::meters},
        {QStringLiteral("/api/v1/status"), "GET", &ApiRoutes::status},
        {QStringLiteral("/api/v1/reading"), "GET", &ApiRoutes::reading},
        {QStringLiteral("/api/v1/statistics"), "GET", &ApiRoutes::statistics},
        {QStringLiteral("/api/v1/zero"), "POST", nullptr, &ApiRoutes::zero},
        {QStringLiteral("/api/v1/reset-energy"), "POST", nullptr, &ApiRoutes::resetEnergy},
        {QStringLiteral("/api/v1/range"), "POST", nullptr, &ApiRoutes::range},
        {QStringLiteral("/api/v1/wavelength"), "POST", nullptr, &ApiRoutes::wavelength},
        {QStringLiteral("/api/v1/refresh-rate"), "POST", nullptr, &ApiRoutes::refreshRate},
        {QStringLiteral("/api/v1/logging-interval"), "POST", nullptr, &ApiRoutes::loggingInterval},
        {QStringLiteral("/api/v1/mark"), "POST", nullptr, &ApiRoutes::mark},
    };
    // Host and Origin are judged before the path, so a refused caller gets 403 for known and
    // unknown paths alike.
    if (!isAddressOrLocalhost(request.host))
        return failure(403, QStringLiteral("the Host header must name an address or localhost"));
    // A missing Origin passes, since programs other than browsers need not send one.
    if (!request.origin.isEmpty() && !isOwnOrigin(request.origin))
        return failure(403, QStringLiteral("only pages of this computer may use the API"));
    for (const Route& route : routes) {
        if (route.path != request.path)
            continue;
        // The first row with the path decides, so a path can have only one row: a second one for
        // another method would never be reached.
        if (request.method != route.method) {
            ApiReply reply = failure(405, QStringLiteral("use %1").arg(route.method));
            reply.allow = route.method;
            return reply;
        }
        // Checked before anything is parsed, for reads as well: 4096 bytes pass, 4097 get a 413.
        if (request.body.size() > kMaxBodyBytes)
            return failure(413, QStringLiteral("the body is over %1 bytes").arg(kMaxBodyBytes));
        if (route.all) {
            // Each meter's values are read in its own scope.
            const MeterScope scope(Global::firstMeter());
            return (this->*route.all)();
        }
        // Without ?meter the first meter, whichever meter the window shows.
        int index = 0;
        const QUrlQuery query(request.query);
        if (query.hasQueryItem(QStringLiteral("meter"))) {
            const QString text = query.queryItemValue(QStringLiteral("meter"));
            // At most three ASCII digits, so toInt() cannot overflow. "2" and "002" both mean
            // meter 2; "", "-1" and "1000" get a 400. A well-formed index without a meter, such as
            // "999" with two meters, gets the 404 below instead.
            const bool digits = !text.isEmpty() && text.size() <= 3 &&
                                std::all_of(text.begin(), text.end(),
                                            [](QChar c) { return c >= u'0' && c <= u'9'; });
            index = digits ? text.toInt() : -1;
            if (!digits)
                return failure(400, QStringLiteral("\"meter\" must be a meter's index: 0 (the "
                                                   "first meter), 1, ..."));
        }
        const std::optional<Meter> chosen = meter(index);
        if (!chosen)
            return failure(404, QStringLiteral("no such meter: %1").arg(index));
        // The scope must stay alive until the endpoint has returned, because values such as the
        // status's connection state are read through Global::meter() and not from the chosen
        // parts.
        const MeterScope scope(chosen->display);
        if (route.read)
            return (this->*route.read)(*chosen);
        return command(route, *chosen, request);
    }
    return failure(404, QStringLiteral("no such endpoint: %1").arg(request.path));
}

// The token is checked before the body is parsed, so a caller without it learns nothing about its
// body. 403 means that no token is set at all, 401 that the one sent does not match.
ApiReply ApiRoutes::command(const Route& route, const Meter& meter, const ApiRequest& request) {
    if (m_tokenHash.isEmpty())
        return failure(403, QStringLiteral("commands need a token set in the program"));
    if (!authorised(request.authorization))
        return failure(401, QStringLiteral("missing or wrong bearer token"));
    QJsonObject body;
    // An empty or blank body counts as {}, so commands without parameters can be posted with no
    // body.
    if (!request.body.trimmed().isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
        // Valid JSON is not enough: an array such as [1] is refused too, since the commands look
        // their values up by key.
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            return failure(400, QStringLiteral("the body is no JSON object"));
        body = document.object();
    }
    return (this->*route.write)(meter, body);
}

bool ApiRoutes::authorised(const QByteArray& authorization) const {
    // The scheme's name is case-insensitive (RFC 7235): "Bearer", "bearer" and "BEARER" alike.
    static const QByteArray kScheme = QByteArrayLiteral("bearer ");
    // The scheme counts 7 characters with its space, so a header that holds nothing after it is
    // refused here, before any hashing.
    if (authorization.size() <= kScheme.size() ||
        authorization.left(kScheme.size()).toLower() != kScheme)
        return false;
    // Only a hash is held, so the sent token is hashed as well and the hashes are compared.
    // Whoever calls setTokenHash() must use the same hash as api_token::hash().
    const QString token = QString::fromUtf8(authorization.mid(kScheme.size()).trimmed());
    return api_token::equalInConstantTime(api_token::hash(token), m_tokenHash);
}

// Before follow() the list holds just the first meter and no channels.
ApiReply ApiRoutes::meters() {
    QJsonArray meters;
    const int count = m_meters ? m_meters->count() : 1;
    for (int index = 0; index < count; ++index) {
        // Dereferenced below without a test: index 0 always has a meter, and the others stay below
        // the set's count.
        const std::optional<Meter> one = meter(index);
        // Opened anew in each pass, inside the first meter's scope that handle() has entered, and
        // closed before the next meter is read.
        const MeterScope scope(one->display);
        api_json::MeterFacts facts{index,
                                   {},
                                   {},
                                   {},
                                   one->data.serialNumber,
                                   one->display.isConnected,
                                   lastReading(one->data)};
        if (m_meters) {
            facts.name = m_meters->name(index);
            facts.label = m_meters->label(index);
            facts.address = m_meters->address(index);
        } else {
            // The address must be filled in before the name, because nameOf() is given it.
            facts.address = one->link.connectedAddress.value_or(QString());
            facts.name = MeterSet::nameOf(index, {}, facts.serial, facts.address);
        }
        meters.append(api_json::meter(facts));
    }
    QJsonArray channels;
    // Without derived channels to follow the loop does not run, and "channels" is an empty array.
    // The braces fill ChannelFacts by position, so its fields must keep their order; `true` asks
    // for meter A's index, `false` for meter B's.
    for (int index = 0; m_derived && index < m_derived->count(); ++index)
        channels.append(api_json::channel(
            {index, m_derived->name(index), DerivedChannelLog::kindWord(m_derived->kind(index)),
             m_derived->unit(index), m_derived->meterIndex(index, true),
             m_derived->meterIndex(index, false), m_derived->lastValue(index),
             m_derived->statistics(index)}));
    return ApiReply{
        200,
        QJsonObject{{QStringLiteral("meters"), meters}, {QStringLiteral("channels"), channels}},
        {}};
}

ApiReply ApiRoutes::status(const Meter& meter) {
    return ApiReply{200, api_json::status(meter.data, meter.link, meter.log), {}};
}

// A meter without a reading still exists, so the answer is a 200 of type "none", not a 404. The
// set is used without a null test because an index above 0 can only have come from it.
ApiReply ApiRoutes::reading(const Meter& meter) {
    const Reading* last = lastReading(meter.data);
    if (!last)
        return ApiReply{200, QJsonObject{{QStringLiteral("type"), QStringLiteral("none")}}, {}};
    // An added meter's reading names its meter, as its messages on the stream do.
    return ApiReply{
        200,
        api_json::reading(*last, meter.index > 0 ? m_meters->name(meter.index) : QString()),
        {}};
}

ApiReply ApiRoutes::statistics(const Meter& meter) {
    return ApiReply{200, api_json::statistics(meter.data, meter.figures), {}};
}

// The body's content is ignored. Zeroing takes no value that could lie beyond a limit, so the
// out-of-range text is left empty.
ApiReply ApiRoutes::zero(const Meter& meter, const QJsonObject&) {
    // Asked of a meter that is not connected, the window also tells its user.
    return replyTo(meter.controls.zero(), {});
}

ApiReply ApiRoutes::resetEnergy(const Meter& meter, const QJsonObject&) {
    // The program's own figure: no link needed, as for the screens' Reset energy.
    meter.controls.resetEnergy();
    // Read after the reset, so the answer shows what the reset left. It is a 200 and not a 202
    // because nothing is sent to the meter.
    return ApiReply{200, api_json::energySinceReset(meter.figures), {}};
}

// The range has to be text: the number 2 turns into an empty string and is refused, while "2"
// passes. A digit that the controls refuse gets the same message as a malformed one.
ApiReply ApiRoutes::range(const Meter& meter, const QJsonObject& body) {
    const QString code = body.value(QStringLiteral("range")).toString();
    const QString refused = QStringLiteral("\"range\" must be \"0\", \"1\", \"2\" or \"3\"");
    // One digit as text; which digits the meter takes is the controls' rule.
    if (code.size() != 1 || !code[0].isDigit())
        return failure(400, refused);
    return replyTo(meter.controls.setRange(code[0].digitValue()), refused);
}

// 532 and 532.0 pass, 532.5 does not. The bound of 1e6 comes before the cast because converting a
// double that does not fit an int is undefined behaviour.
ApiReply ApiRoutes::wavelength(const Meter& meter, const QJsonObject& body) {
    const QJsonValue value = body.value(QStringLiteral("nm"));
    const double nm = value.toDouble(-1);
    const QString refused = QStringLiteral("\"nm\" must be a whole number from %1 to %2")
                                .arg(Controls::kFirstWavelengthNm)
                                .arg(Controls::kLastWavelengthNm);
    // A whole number that fits an int; its limits are the controls' rule.
    if (!value.isDouble() || std::floor(nm) != nm || std::abs(nm) > 1e6)
        return failure(400, refused);
    return replyTo(meter.controls.setWavelength(int(nm)), refused);
}

// A missing or non-text rate becomes an empty name, which gives divider 0 and so a 400.
ApiReply ApiRoutes::refreshRate(const Meter& meter, const QJsonObject& body) {
    const int divider = api_json::refreshDivider(body.value(QStringLiteral("rate")).toString());
    if (divider == 0)
        return failure(400, QStringLiteral("\"rate\" must be \"slow\", \"medium\" or \"fast\""));
    // The readout's own setting: it needs no link, as the refresh button does not.
    meter.controls.setRefreshDivider(divider);
    return ApiReply{
        200, QJsonObject{{QStringLiteral("refreshRate"), api_json::refreshRateName(divider)}}, {}};
}

// The setter runs only when the value is a number, and its own refusal ends in the same 400. The
// answer reads both intervals back from the record instead of repeating the request.
ApiReply ApiRoutes::loggingInterval(const Meter& meter, const QJsonObject& body) {
    const QJsonValue value = body.value(QStringLiteral("seconds"));
    // The program's own setting, saved as the Device screen saves it; it needs no link.
    if (!value.isDouble() || !meter.controls.setLoggingInterval(value.toDouble()))
        return failure(400, QStringLiteral("\"seconds\" must be 0 (every reading) or a number "
                                           "from 1 to 3600"));
    return ApiReply{
        200,
        QJsonObject{{QStringLiteral("loggingIntervalS"), meter.data.loggingInterval()},
                    {QStringLiteral("runLoggingIntervalS"), meter.data.runLoggingInterval()}},
        {}};
}

// A number must be refused explicitly: toString() would turn it into empty text, and an untitled
// mark would be made without a word to the caller.
ApiReply ApiRoutes::mark(const Meter& meter, const QJsonObject& body) {
    const QJsonValue text = body.value(QStringLiteral("text"));
    // No text (or null): an untitled mark, numbered as the window's Mark button makes it.
    if (!text.isUndefined() && !text.isNull() && !text.isString())
        return failure(400, QStringLiteral("\"text\" must be a string"));
    // The text is checked before addMark(), so a refused request leaves no mark behind.
    if (const QString problem = run_marks::textProblem(text.toString()); !problem.isEmpty())
        return failure(400, QStringLiteral("\"text\": %1").arg(problem));
    return ApiReply{200, api_json::mark(meter.controls.addMark(text.toString())), {}};
}

/*
 * Builds the JSON objects of the API's answers and stream messages from the program's records, and
 * turns them into bytes with compact(). Small helpers map empty text and non-finite numbers to
 * null, so most keys stay in an object even when their value is unknown. Keys shared with the
 * readings come from reading_schema, so one name serves both places. status() also reads
 * Global::meter(), which takes no argument: the caller must have entered the right meter's scope,
 * as the routes do with MeterScope. The refresh rate functions at the end read one table in
 * opposite directions.
 */
#include "api_json.h"
#include "ble_manage.h"
#include "data_process.h"
#include "global.h"
#include "reading.h"
#include "reading_figures.h"
#include "reading_schema.h"
#include "run_marks.h"
#include "session_log.h"

#include <QDateTime>
#include <QJsonDocument>
#include <cmath>

namespace {
// Empty text means "not known" in the records; a client gets null for it and need not treat "" as
// a special case.
QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// A string_view need not end in a zero byte, so its length goes along with the pointer.
QString latin1(std::string_view name) {
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// JSON has no NaN or infinity; null in their place keeps the document valid.
QJsonValue numberOrNull(double value) {
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// Both branches must list the same seven keys, so that a client finds the same shape before and
// after the first reading. A default QJsonValue() is null.
QJsonObject summary(const StabilitySummary& figures) {
    // No reading yet: no figure is known.
    if (figures.count == 0)
        return QJsonObject{
            {QStringLiteral("count"), 0},
            {QStringLiteral("meanMw"), QJsonValue()},
            {QStringLiteral("sdMw"), QJsonValue()},
            {QStringLiteral("rsdPercent"), QJsonValue()},
            {QStringLiteral("peakToPeakMw"), QJsonValue()},
            {QStringLiteral("minMw"), QJsonValue()},
            {QStringLiteral("maxMw"), QJsonValue()},
        };
    // The count goes out as a double, which is exact up to 2^53. rsdPercent is optional by itself:
    // it can be null while the other figures are numbers.
    return QJsonObject{
        {QStringLiteral("count"), double(figures.count)},
        {QStringLiteral("meanMw"), numberOrNull(figures.mean)},
        {QStringLiteral("sdMw"), numberOrNull(figures.standardDeviation)},
        {QStringLiteral("rsdPercent"),
         figures.rsdPercent ? numberOrNull(*figures.rsdPercent) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("peakToPeakMw"), numberOrNull(figures.peakToPeak)},
        {QStringLiteral("minMw"), numberOrNull(figures.minimum)},
        {QStringLiteral("maxMw"), numberOrNull(figures.maximum)},
    };
}

// The statistics' name of the energy since Reset energy, also the answer to the reset.
const QString kEnergySinceResetJ = QStringLiteral("energySinceResetJ");

// Read both ways, so dividers and names must each be unique. No row may use divider 0, which
// refreshDivider() returns for an unknown name.
const std::pair<int, QString> kRefreshRates[] = {
    {1, QStringLiteral("fast")}, {2, QStringLiteral("medium")}, {3, QStringLiteral("slow")}};

// A channel's figures in its own unit (a ratio, dB, mW): the names carry no unit.
QJsonObject channelStatistics(const StabilitySummary& figures) {
    // With no values yet each figure becomes null while the count stays 0, so an empty channel
    // cannot be mistaken for one that measured zeros.
    const bool any = figures.count > 0;
    const auto figure = [any](double value) { return any ? numberOrNull(value) : QJsonValue(); };
    return QJsonObject{
        {QStringLiteral("count"), double(figures.count)},
        {QStringLiteral("mean"), figure(figures.mean)},
        {QStringLiteral("sd"), figure(figures.standardDeviation)},
        {QStringLiteral("rsdPercent"),
         any && figures.rsdPercent ? numberOrNull(*figures.rsdPercent) : QJsonValue()},
        {QStringLiteral("peakToPeak"), figure(figures.peakToPeak)},
        {QStringLiteral("min"), figure(figures.minimum)},
        {QStringLiteral("max"), figure(figures.maximum)},
    };
}
} // namespace

namespace api_json {

QJsonObject status(const Data& data, const BleManager& link, const SessionLog& log) {
    const QJsonObject meter{{QStringLiteral("model"), textOrNull(data.model)},
                            {QStringLiteral("serialNumber"), textOrNull(data.serialNumber)},
                            {QStringLiteral("hardwareVersion"), textOrNull(data.hwVersion)},
                            {QStringLiteral("firmwareVersion"), textOrNull(data.fwVersion)}};
    // The wavelength index counts whole nanometres from 400: index 0 goes out as 400, index 232 as
    // 632.
    return QJsonObject{
        {QStringLiteral("connected"), Global::meter().isConnected},
        {QStringLiteral("address"), textOrNull(link.connectedAddress.value_or(QString()))},
        {QStringLiteral("meter"), meter},
        {QStringLiteral("range"), textOrNull(data.rangeCode)},
        {QStringLiteral("wavelengthNm"), Global::meter().waveLengthIndex + 400},
        {QStringLiteral("refreshRate"), refreshRateName(data.refreshDivider)},
        {QStringLiteral("sessionFile"), textOrNull(log.filePath())},
        {QStringLiteral("version"), QStringLiteral(KORVA_VERSION)},
    };
}

// insert() replaces a key that is already there, so "type" set here wins over one from the schema.
// An empty meter name leaves its key out altogether instead of sending null.
QJsonObject reading(const Reading& event, const QString& meter) {
    QJsonObject object = reading_schema::json(event);
    object.insert(QStringLiteral("type"), QStringLiteral("reading"));
    if (!meter.isEmpty())
        object.insert(latin1(reading_schema::kMeterName), meter);
    return object;
}

QJsonObject derived(const Reading& value, const QString& channel, const QString& kindWord,
                    std::string_view unit) {
    QJsonObject object = reading_schema::derivedJson(value, unit);
    object.insert(latin1(reading_schema::kChannelName), channel);
    object.insert(QStringLiteral("kind"), kindWord);
    object.insert(QStringLiteral("type"), QStringLiteral("derived"));
    return object;
}

// The last reading is only borrowed through its pointer and copied into the object during the
// call. It is nested without a meter name, since the name stands beside it.
QJsonObject meter(const MeterFacts& facts) {
    return QJsonObject{
        {QStringLiteral("index"), facts.index},
        {QStringLiteral("name"), facts.name},
        {QStringLiteral("label"), textOrNull(facts.label)},
        {QStringLiteral("address"), textOrNull(facts.address)},
        {QStringLiteral("serialNumber"), textOrNull(facts.serial)},
        {QStringLiteral("connected"), facts.connected},
        {QStringLiteral("reading"),
         facts.last ? QJsonValue(reading(*facts.last)) : QJsonValue(QJsonValue::Null)},
    };
}

QJsonObject channel(const ChannelFacts& facts) {
    // The test is whether an index is present, not whether it is non-zero: meter 0 goes out as 0,
    // and only a missing one as null.
    const auto indexOrNull = [](std::optional<int> index) {
        return index ? QJsonValue(*index) : QJsonValue(QJsonValue::Null);
    };
    return QJsonObject{
        {QStringLiteral("index"), facts.index},
        {QStringLiteral("name"), facts.name},
        {QStringLiteral("kind"), facts.kindWord},
        {latin1(reading_schema::kUnitKey), facts.unit},
        {QStringLiteral("meterA"), indexOrNull(facts.meterA)},
        {QStringLiteral("meterB"), indexOrNull(facts.meterB)},
        {latin1(reading_schema::kValueName),
         facts.value ? numberOrNull(*facts.value) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("statistics"), channelStatistics(facts.statistics)},
    };
}

QJsonObject statistics(const Data& data, ReadingFigures& figures) {
    // This flag governs only the mean, minimum and maximum taken from the record. The run and
    // window summaries go by their own counts, so they can be null while these are not.
    const bool any = data.avgCount > 0;
    QJsonObject window = summary(figures.windowStabilityNow());
    window.insert(QStringLiteral("seconds"), int(figures.stability().windowLength()));
    return QJsonObject{
        {QStringLiteral("count"), data.avgCount},
        {QStringLiteral("meanMw"), any ? numberOrNull(data.avgPower) : QJsonValue()},
        {QStringLiteral("minMw"), any ? numberOrNull(data.minPower) : QJsonValue()},
        {QStringLiteral("maxMw"), any ? numberOrNull(data.maxPower) : QJsonValue()},
        {QStringLiteral("run"), summary(figures.stability().run())},
        {QStringLiteral("window"), window},
        // The energy the beam delivered in the run, and since Reset energy.
        {QStringLiteral("energyJ"), numberOrNull(figures.energy().runJoules())},
        {kEnergySinceResetJ, numberOrNull(figures.energy().sinceResetJoules())},
    };
}

QJsonObject mark(const RunMark& mark) {
    using reading_schema::Field;
    // Takes the key from the schema, so a mark's times carry the same names as a reading's.
    const auto key = [](Field field) {
        const std::string_view name = reading_schema::name(field);
        return QString::fromLatin1(name.data(), qsizetype(name.size()));
    };
    // Rounding example: 12.34567 s becomes 12345.67, rounds to 12346 and goes out as 12.346.
    return QJsonObject{
        {QStringLiteral("mark"), mark.number},
        {QStringLiteral("text"), mark.logText()},
        // Milliseconds, as the session log's elapsed_s has them.
        {key(Field::ElapsedS), std::round(mark.elapsedS * 1000.0) / 1000.0},
        {key(Field::TimeUtc), QString::fromLatin1(reading_schema::utcText(mark.utcMs))},
    };
}

// Uses the same key constant as statistics(), so a client can read the figure alike from both
// answers.
QJsonObject energySinceReset(const ReadingFigures& figures) {
    return QJsonObject{{kEnergySinceResetJ, numberOrNull(figures.energy().sinceResetJoules())}};
}

QJsonObject error(const QString& text) {
    return QJsonObject{{QStringLiteral("error"), text}};
}

// QJsonValue has no unsigned 64-bit form, hence the double; counts up to 2^53 stay exact.
QJsonObject dropped(quint64 count) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("dropped")},
                       {QStringLiteral("count"), double(count)}};
}

// QJsonObject keeps its keys sorted, so the order of the inserts above does not show in the bytes.
QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An unknown divider falls back to "medium", so the status always has a rate name. The way back is
// therefore not exact: 7 gives "medium", which gives 2.
QString refreshRateName(int divider) {
    for (const auto& [value, name] : kRefreshRates)
        if (value == divider)
            return name;
    return QStringLiteral("medium");
}

// The match is exact and case-sensitive: "Fast" gives 0, and so does the empty text of a missing
// field.
int refreshDivider(const QString& name) {
    for (const auto& [value, rateName] : kRefreshRates)
        if (rateName == name)
            return value;
    return 0;
}

} // namespace api_json

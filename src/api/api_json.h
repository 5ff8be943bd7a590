#pragma once
#include "stability_figures.h"
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <string_view>

class BleManager;
class Data;
class ReadingFigures;
class SessionLog;
struct Reading;
struct RunMark;

// The JSON bodies of the API: plain numbers (mW, nm, seconds) without units in their texts.
namespace api_json {

// Link state, the meter's identity, range, wavelength, refresh rate and the session file.
[[nodiscard]] QJsonObject status(const Data& data, const BleManager& link, const SessionLog& log);
// One reading, as GET /api/v1/reading answers and the stream sends it; a non-empty `meter`
// names its meter (an added one) under reading_schema::kMeterName.
[[nodiscard]] QJsonObject reading(const Reading& event, const QString& meter = {});
// One value of a derived channel, as the stream sends it: {"channel":name,"kind":"ratio",
// "type":"derived","value":..,"unit":..} with its time_utc, elapsed_s, run and sequence.
[[nodiscard]] QJsonObject derived(const Reading& value, const QString& channel,
                                  const QString& kindWord, std::string_view unit);

// A meter as GET /api/v1/meters lists it.
struct MeterFacts {
    int index = 0;
    QString name;
    QString label;   // empty: none
    QString address; // empty: not known yet
    QString serial;  // empty: not said yet
    bool connected = false;
    const Reading* last = nullptr; // none yet
};
[[nodiscard]] QJsonObject meter(const MeterFacts& facts);
// A derived channel as GET /api/v1/meters lists it.
struct ChannelFacts {
    int index = 0;
    QString name;
    QString kindWord;
    QString unit;
    std::optional<int> meterA;
    std::optional<int> meterB;
    std::optional<double> value;
    // The figures of its values since it began, in its unit.
    StabilitySummary statistics{};
};
[[nodiscard]] QJsonObject channel(const ChannelFacts& facts);
// The statistics since the last Clear, the stability figures of the run and the window, and the
// delivered energy.
[[nodiscard]] QJsonObject statistics(const Data& data, ReadingFigures& figures);
// A mark as POST /api/v1/mark answers it: its number, text, elapsed_s and time_utc.
[[nodiscard]] QJsonObject mark(const RunMark& mark);
// {"energySinceResetJ": J}: what Reset energy left.
[[nodiscard]] QJsonObject energySinceReset(const ReadingFigures& figures);
// {"error": text}
[[nodiscard]] QJsonObject error(const QString& text);
// {"type":"dropped","count":n}: the stream left out n readings for a client that lagged.
[[nodiscard]] QJsonObject dropped(quint64 count);

[[nodiscard]] QByteArray compact(const QJsonObject& object);

// The refresh rate's name for a divider of the chart (1 fast, 2 medium, 3 slow) and back (0 for
// an unknown name).
[[nodiscard]] QString refreshRateName(int divider);
[[nodiscard]] int refreshDivider(const QString& name);

} // namespace api_json

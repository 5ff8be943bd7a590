#pragma once
#include <QByteArray>
#include <QJsonObject>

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
// One reading, as GET /api/v1/reading answers and the stream sends it.
[[nodiscard]] QJsonObject reading(const Reading& event);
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

#include "power_alarm_settings.h"
#include "decimal_text.h"
#include "key_value_store.h"
#include "logging.h"
#include "settings_keys.h"

#include <QLocale>
#include <cmath>

namespace alarm_settings {
namespace {
std::optional<double> loadThreshold(const KeyValueStore& store, const QString& key) {
    const std::optional<QString> saved = store.read(key);
    if (!saved)
        return std::nullopt;
    const std::optional<double> watts = readDecimal(*saved);
    if (!watts || !isValidThreshold(*watts)) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("saved alarm %1 = \"%2\" is not a power above 0 and up to %3 W; "
                              "that alarm is off")
                   .arg(key, saved->left(40))
                   .arg(kMaxThresholdWatts);
        return std::nullopt;
    }
    return watts;
}

bool loadSwitch(const KeyValueStore& store, const QString& key) {
    const std::optional<QString> saved = store.read(key);
    if (!saved || *saved == u"false")
        return false;
    if (*saved == u"true")
        return true;
    qCWarning(lcSettings).noquote()
        << QStringLiteral("saved alarm %1 = \"%2\" is neither true nor false; that alarm is off")
               .arg(key, saved->left(40));
    return false;
}

bool saveThreshold(KeyValueStore& store, const QString& key, std::optional<double> watts) {
    if (!watts)
        return store.remove(key);
    return store.write(key, QString::number(*watts, 'g', QLocale::FloatingPointShortest));
}
} // namespace

bool isValidThreshold(double watts) {
    return std::isfinite(watts) && watts > 0.0 && watts <= kMaxThresholdWatts;
}

AlarmSettings load(const KeyValueStore& store) {
    AlarmSettings settings;
    settings.lowWatts = loadThreshold(store, settings::kAlarmLow);
    settings.highWatts = loadThreshold(store, settings::kAlarmHigh);
    settings.nearFullScale = loadSwitch(store, settings::kAlarmNearFullScale);
    return settings;
}

bool save(KeyValueStore& store, const AlarmSettings& settings) {
    bool ok = saveThreshold(store, settings::kAlarmLow, settings.lowWatts);
    ok = saveThreshold(store, settings::kAlarmHigh, settings.highWatts) && ok;
    const QString& nearFull = settings::kAlarmNearFullScale;
    ok = (settings.nearFullScale ? store.write(nearFull, QStringLiteral("true"))
                                 : store.remove(nearFull)) &&
         ok;
    return ok;
}

} // namespace alarm_settings

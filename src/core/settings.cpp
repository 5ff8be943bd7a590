/*
 * Turns setting values into text for a key-value store and back, and tells which values are
 * acceptable. The Settings methods move plain text by key: reads use m_store, writes and removals
 * use m_writable, which may be null. The setting_codec functions pair an encoder with a decoder,
 * and the predicates in settings judge a decoded value. Form and range are separate checks:
 * whole() decodes "70000", but isPort() refuses it.
 */
#include "settings.h"
#include "data_process.h"
#include "decimal_text.h"
#include "interval_rows.h"
#include "key_value_store.h"
#include "logging.h"
#include "power_alarm_settings.h"
#include "triggered_rows.h"

#include <QLocale>
#include <cmath>

// A null m_writable ends like a failed removal: a warning and false.
bool Settings::reset(const QString& key) {
    if (m_writable && m_writable->remove(key))
        return true;
    qCWarning(lcSettings).noquote() << "could not remove the saved setting" << key;
    return false;
}

std::optional<QString> Settings::readText(const QString& key) const {
    return m_store.read(key);
}

bool Settings::writeText(const QString& key, const QString& text) {
    if (m_writable && m_writable->write(key, text))
        return true;
    qCWarning(lcSettings).noquote() << "could not save the setting" << key;
    return false;
}

// The one arg() call fills all three places in a single pass, so a "%1" inside the saved text
// stays as it is. Only the first 40 characters are logged.
void Settings::reportUnusable(const QString& key, const QString& text, const char* accepted) {
    qCWarning(lcSettings).noquote()
        << QStringLiteral("saved %1 \"%2\" is not %3; using the default")
               .arg(key, text.left(40), QLatin1String(accepted));
}

namespace setting_codec {

QString flag(const bool& on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Exact match: "True", "1" or an empty text give nullopt, not false.
std::optional<bool> flag(const QString& text) {
    if (text == u"true")
        return true;
    if (text == u"false")
        return false;
    return std::nullopt;
}

QString text(const QString& value) {
    return value;
}

std::optional<QString> anyText(const QString& saved) {
    return saved;
}

// The shortest digits that read back as the same double: 0.1 is saved as "0.1".
QString number(const double& value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> number(const QString& text) {
    const std::optional<double> value = readDecimal(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString whole(const int& value) {
    return QString::number(value);
}

// toInt() also returns 0 on failure, so `ok` is what tells a saved "0" from "12.5" or an overflow.
std::optional<int> whole(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString colour(const std::uint32_t& argb) {
    return colorText(argb);
}

std::optional<std::uint32_t> colour(const QString& text) {
    return stringToColor::convert(text);
}

QString unit(const ReadoutUnit& unit) {
    return readout::unitKey(unit);
}

std::optional<ReadoutUnit> unit(const QString& text) {
    return readout::unitFromKey(text);
}

QString window(const StabilityWindow& window) {
    return QString::number(int(window));
}

// The enumerator's number is read back as seconds, so each enumerator's value must be its length
// in seconds.
std::optional<StabilityWindow> window(const QString& text) {
    const std::optional<int> seconds = whole(text);
    return seconds ? stabilityWindowFromSeconds(*seconds) : std::nullopt;
}

} // namespace setting_codec

namespace settings {

bool isApiPort(const int& port) {
    return port >= kFirstApiPort && port <= 65535;
}

bool isPort(const int& port) {
    return port >= 1 && port <= 65535;
}

// In watts, while isReference() and isTriggerThreshold() take milliwatts.
bool isAlarmThreshold(const double& watts) {
    return alarm_settings::isValidThreshold(watts);
}

bool isCorrectionFactor(const double& factor) {
    return readout::isValidFactor(factor);
}

bool isReference(const double& milliwatts) {
    return readout::isValidReference(milliwatts);
}

bool isMqttPrefix(const QString& prefix) {
    return mqtt_rules::checkPrefix(prefix, nullptr);
}

bool isMqttInterval(const double& seconds) {
    return mqtt_rules::isInterval(seconds);
}

bool isLoggingInterval(const double& seconds) {
    return IntervalRows::isInterval(seconds);
}

bool isTriggerThreshold(const double& milliwatts) {
    return TriggeredRows::isThreshold(milliwatts);
}

bool isTriggerHysteresis(const double& percent) {
    return TriggeredRows::isHysteresis(percent);
}

bool isTriggerHold(const double& seconds) {
    return TriggeredRows::isHold(seconds);
}

// Takes a percentage, not a flag.
bool isChangesOnly(const double& percent) {
    return IntervalRows::isChangePercent(percent);
}

} // namespace settings

// The measurement record: construction and the saved settings it applies at start.
#include "data_process.h"
#include "files.h"
#include "global.h"
#include "key_value_store.h"
#include "l10n.h"
#include "logging.h"
#include "screen_registry.h"
#include "settings.h"

#include <cctype>
#include <cmath>
#include <utility>

// Settings go into both row stages before they are subscribed, and the restart listener is
// registered before createPointDataFile, so a restart reported while the file is created already
// finds it. The saved colours, readout and language come last.
Data::Data(DataStorage& storage, KeyValueStore& store, Timers& timers)
    : m_storage(storage), m_store(store), m_timers(timers) {
    // The interval is saved in seconds but kept in whole milliseconds: 2.5 s becomes 2500.
    // Rounding keeps a product that lands just under a whole number from losing a millisecond.
    m_loggingIntervalMs =
        std::llround(Settings(std::as_const(store)).value(settings::loggingInterval) * 1000.0);
    const Settings saved(std::as_const(store));
    m_triggeredRows.setSettings({saved.value(settings::triggerThreshold),
                                 saved.value(settings::triggerHysteresis),
                                 saved.value(settings::triggerHold)});
    m_intervalRows.setChangePercent(saved.value(settings::changesOnly));
    m_triggeredRowsFeed = m_feed.subscribe(m_triggeredRows);
    // The stages are chained: m_intervalRows listens to the rows of m_triggeredRows rather than to
    // m_feed, so it thins out what the trigger stage passes on.
    m_intervalRowsFeed = m_triggeredRows.rows().subscribe(m_intervalRows);
    // Values cached before a restart belong to the discarded run.
    // A restart of the recording file (start, connection, Clear) begins a new measurement run.
    m_storage.setRestartListener([this] {
        cacheText.clear();
        cacheCount = 0;
        m_recordedInRun = 0;
        // After a lost link, m_runInterrupted makes this call resume the run with its number and
        // marks. The cache and m_recordedInRun have gone to zero by then in either case.
        startMeasurementRun();
    });
    m_storage.createPointDataFile();
    createCoordinateXData(Global::meter().pointCount);
    applySavedSettings();
}

// A rejected value leaves the interval in force untouched and returns false. A failed save is only
// logged and still returns true, because the new interval already applies; with save false it is
// not written to the store.
bool Data::setLoggingInterval(double seconds, bool save) {
    if (!IntervalRows::isInterval(seconds)) {
        qCWarning(lcSettings) << "logging interval" << seconds
                              << "s is neither 0 (every reading) nor from 1 s to 1 h; keeping"
                              << loggingInterval() << "s";
        return false;
    }
    m_loggingIntervalMs = std::llround(seconds * 1000.0);
    if (save && !Settings(m_store).set(settings::loggingInterval, seconds))
        qCWarning(lcSettings) << "could not save the logging interval";
    return true;
}

// The three values are checked together and taken over together, so a bad hold also keeps the old
// threshold and hysteresis. Writing stops at the first key that fails, with the new trigger still
// in force.
bool Data::setTrigger(const TriggerSettings& trigger, bool save) {
    if (!TriggeredRows::isValid(trigger)) {
        qCWarning(lcSettings) << "trigger threshold" << trigger.thresholdMw << "mW, hysteresis"
                              << trigger.hysteresisPercent << "%, hold" << trigger.holdS
                              << "s: the threshold must be 0 (off) or above 0 up to 100 W, the "
                                 "hysteresis 0 to 90 %, the hold 0 to 3600 s; nothing changes";
        return false;
    }
    m_triggeredRows.setSettings(trigger);
    if (save) {
        Settings settings(m_store);
        if (!settings.set(settings::triggerThreshold, trigger.thresholdMw) ||
            !settings.set(settings::triggerHysteresis, trigger.hysteresisPercent) ||
            !settings.set(settings::triggerHold, trigger.holdS))
            qCWarning(lcSettings) << "could not save the trigger";
    }
    return true;
}

bool Data::setChangesOnly(double percent, bool save) {
    if (!IntervalRows::isChangePercent(percent)) {
        qCWarning(lcSettings) << "\"changes only\"" << percent
                              << "% is neither 0 (off) nor above 0 up to 1000 %; keeping"
                              << changesOnly() << "%";
        return false;
    }
    m_intervalRows.setChangePercent(percent);
    if (save && !Settings(m_store).set(settings::changesOnly, percent))
        qCWarning(lcSettings) << "could not save \"changes only\"";
    return true;
}

// Copies the text out of the current language, so it has to run again after S::load. A divider
// other than 1, 2 or 3 leaves the label as it is.
void Data::initRefreshLabel() {
    switch (refreshDivider) {
    case 1:
        Global::meter().refreshLabel = S::current().refreshH();
        break;
    case 2:
        Global::meter().refreshLabel = S::current().refreshM();
        break;
    case 3:
        Global::meter().refreshLabel = S::current().refreshL();
        break;
    default:
        break;
    }
}

void Data::applySavedSettings() {
    applySavedReadout();
    // The rows hold references to the global colours, so assigning to target changes the colour in
    // use directly.
    const struct {
        const QString& key;
        std::uint32_t fallback;
        std::uint32_t& target;
    } colours[] = {
        {settings::kDigitalColor, settings::kDefaultDigitalColor, Global::powerDigitalColor},
        {settings::kProgressColor, settings::kDefaultProgressColor, Global::powerProgressColor},
        {settings::kChartColor, settings::kDefaultChartColor, Global::powerChartColor}};
    for (const auto& colour : colours) {
        // The default takes the same path as a saved value: colorText writes it and convert reads
        // it back. A missing key therefore yields the default, while an unreadable text keeps the
        // current colour.
        const QString text = _getColorString(colour.key, colorText(colour.fallback));
        if (const auto value = stringToColor::convert(text))
            colour.target = *value;
        else
            qCWarning(lcSettings) << "saved colour" << colour.key << "=" << text
                                  << "is not a colour text; keeping the current colour";
    }

    const QString language = _getLanguage();
    if (language.isEmpty())
        return;
    // The language must be loaded first, since the refresh label and the connection text below are
    // read from S::current().
    S::load(language);
    initRefreshLabel();
    Global::meter().bleState = S::current().notConnected();
    selectOuterSetState();
}

// The fallback stands in only for a missing key; a stored empty text is returned as it is and then
// fails in convert.
QString Data::_getColorString(const QString& key, const QString& fallback) const {
    return m_store.read(key).value_or(fallback);
}

QString Data::_getLanguage() const {
    return m_store.read(settings::kLanguage).value_or(QString());
}

// Only stores the code; the texts in use change when applySavedSettings loads it.
bool Data::setLanguage(const QString& code) {
    return Settings(m_store).set(settings::language, code);
}

bool Data::removeSavedKey() {
    Settings saved(m_store);
    bool ok = true;
    for (const QString& key :
         {settings::kDigitalColor, settings::kProgressColor, settings::kChartColor,
          settings::kLanguage, settings::kStabilityWindow, settings::kShowEnergy})
        ok = saved.reset(key) && ok;
    return ok;
}

std::uint32_t* Data::displayColor(const QString& key) {
    if (key == settings::kDigitalColor)
        return &Global::powerDigitalColor;
    if (key == settings::kProgressColor)
        return &Global::powerProgressColor;
    if (key == settings::kChartColor)
        return &Global::powerChartColor;
    return nullptr;
}

// False means either an unknown key, with nothing changed, or a failed save, in which case the new
// colour is already in use.
bool Data::setDisplayColor(const QString& key, std::uint32_t argb) {
    std::uint32_t* target = displayColor(key);
    if (!target) {
        qCWarning(lcSettings) << "unknown colour key" << key << "; no colour changed";
        return false;
    }
    *target = argb;
    // The last branch can only be the chart colour, as displayColor has turned away other keys.
    const Setting<std::uint32_t>& colour = key == settings::kDigitalColor ? settings::digitalColor
                                           : key == settings::kProgressColor
                                               ? settings::progressColor
                                               : settings::chartColor;
    return Settings(m_store).set(colour, argb);
}

// Zero padding gives eight digits: 0xff00 becomes "(0x0000ff00)", which convert reads back to the
// same value.
QString colorText(std::uint32_t argb) {
    return QStringLiteral("(0x%1)").arg(argb, 8, 16, QLatin1Char('0'));
}

namespace stringToColor {
// Text before "(0x" is ignored and the closing bracket may be missing: "Color(0xff102030)" and
// "(0xff102030" both give 0xff102030. Eight digits are the most that fit 32 bits.
std::optional<std::uint32_t> convert(const QString& text) {
    const qsizetype start = text.indexOf(QStringLiteral("(0x"));
    if (start < 0)
        return std::nullopt;
    const qsizetype digitsStart = start + 3;
    const qsizetype end = text.indexOf(QLatin1Char(')'), digitsStart);
    const QString digits =
        end < 0 ? text.mid(digitsStart) : text.mid(digitsStart, end - digitsStart);
    // Only hexadecimal digits: toUInt would also take a sign or surrounding spaces.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    for (const QChar c : digits)
        if (!isxdigit(c.toLatin1()))
            return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return std::uint32_t(value);
}
} // namespace stringToColor

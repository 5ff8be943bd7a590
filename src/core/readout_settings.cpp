#include "readout_settings.h"
#include "decimal_text.h"
#include "key_value_store.h"
#include "logging.h"
#include "settings_keys.h"

namespace readout_settings {
namespace {
ReadoutUnit loadUnit(const KeyValueStore& store) {
    const std::optional<QString> saved = store.read(settings::kReadoutUnit);
    if (!saved)
        return ReadoutUnit::Watt;
    if (const std::optional<ReadoutUnit> unit = readout::unitFromKey(*saved))
        return *unit;
    qCWarning(lcSettings) << "saved readout unit" << *saved << "is not W, dBm, dB or %; using W/mW";
    return ReadoutUnit::Watt;
}

double loadFactor(const KeyValueStore& store) {
    const std::optional<QString> saved = store.read(settings::kCorrectionFactor);
    if (!saved)
        return 1.0;
    if (const std::optional<double> factor = readout::parseFactor(*saved))
        return *factor;
    qCWarning(lcSettings) << "saved correction factor" << *saved << "is not a number from"
                          << readout::kMinFactor << "to" << readout::kMaxFactor << "; using 1";
    return 1.0;
}

std::optional<double> loadReference(const KeyValueStore& store) {
    const std::optional<QString> saved = store.read(settings::kReadoutReference);
    if (!saved)
        return std::nullopt;
    const std::optional<double> reference = readDecimal(*saved);
    if (reference && readout::isValidReference(*reference))
        return reference;
    qCWarning(lcSettings) << "saved readout reference" << *saved
                          << "is not a power above zero; no reference";
    return std::nullopt;
}
} // namespace

ReadoutChoice load(const KeyValueStore& store) {
    return ReadoutChoice{loadUnit(store), loadFactor(store), loadReference(store)};
}

bool saveUnit(KeyValueStore& store, ReadoutUnit unit) {
    return store.write(settings::kReadoutUnit, readout::unitKey(unit));
}

bool saveFactor(KeyValueStore& store, double factor) {
    return store.write(settings::kCorrectionFactor, readout::numberText(factor));
}

bool saveReference(KeyValueStore& store, std::optional<double> referenceMw) {
    if (!referenceMw)
        return store.remove(settings::kReadoutReference);
    return store.write(settings::kReadoutReference, readout::numberText(*referenceMw));
}

bool remove(KeyValueStore& store) {
    bool ok = true;
    for (const QString& key :
         {settings::kReadoutUnit, settings::kCorrectionFactor, settings::kReadoutReference})
        ok = store.remove(key) && ok;
    return ok;
}

} // namespace readout_settings

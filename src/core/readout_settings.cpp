/*
 * Maps the three parts of a ReadoutChoice to separate keys of the settings store, so that each can
 * be saved or reset without touching the others.
 */
#include "readout_settings.h"
#include "settings.h"

namespace readout_settings {

ReadoutChoice load(const KeyValueStore& store) {
    const Settings saved(store);
    return ReadoutChoice{saved.value(settings::readoutUnit),
                         saved.value(settings::correctionFactor),
                         saved.saved(settings::readoutReference)};
}

bool saveUnit(KeyValueStore& store, ReadoutUnit unit) {
    return Settings(store).set(settings::readoutUnit, unit);
}

bool saveFactor(KeyValueStore& store, double factor) {
    return Settings(store).set(settings::correctionFactor, factor);
}

bool saveReference(KeyValueStore& store, std::optional<double> referenceMw) {
    Settings saved(store);
    // No reference is kept as a missing key, not as 0, which is no valid reference.
    return referenceMw ? saved.set(settings::readoutReference, *referenceMw)
                       : saved.reset(settings::readoutReference);
}

bool remove(KeyValueStore& store) {
    Settings saved(store);
    // Each reset stands to the left of `&& ok`, so it runs even after an earlier one was refused;
    // the result is true only when all three succeeded.
    bool ok = saved.reset(settings::readoutUnit);
    ok = saved.reset(settings::correctionFactor) && ok;
    return saved.reset(settings::readoutReference) && ok;
}

} // namespace readout_settings

#pragma once
#include "readout_units.h"

class KeyValueStore;

// The readout choice in the settings store (settings::kReadoutUnit, kCorrectionFactor,
// kReadoutReference). Writes give false when the store refused.
namespace readout_settings {

// The saved choice; a saved value that is no unit, no valid factor or no positive power gives
// a console line and that part's default.
[[nodiscard]] ReadoutChoice load(const KeyValueStore& store);
bool saveUnit(KeyValueStore& store, ReadoutUnit unit);
bool saveFactor(KeyValueStore& store, double factor);
// Saves the reference, or removes it when there is none.
bool saveReference(KeyValueStore& store, std::optional<double> referenceMw);
// Removes the three keys: the defaults apply again.
bool remove(KeyValueStore& store);

} // namespace readout_settings

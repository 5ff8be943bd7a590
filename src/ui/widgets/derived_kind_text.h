#pragma once
#include "derived_channel.h"

#include <QString>

// What a derived channel computes, in the current language ("Ratio A/B", "Sum A+B"): the Add
// channel dialog lists the kinds with it and a channel's chip says it in its tooltip.
[[nodiscard]] QString derivedKindText(DerivedKind kind);

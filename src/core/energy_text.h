#pragma once
#include <QString>

// The delivered energy as the screens write it, in the unit its size asks for: mJ with two
// decimals below 1 J ("350.25 mJ"), J with three below 1 kJ ("12.345 J"), kJ with three above
// ("1.234 kJ"). The unit changes where the rounded figure would reach 1000, so "1000.00 mJ" is
// never shown. No sign for a figure that rounds to zero; "----" for one that is not finite.
[[nodiscard]] QString energyText(double joules);

#include "energy_text.h"
#include "decimal_text.h"
#include "readout_units.h"

#include <cmath>
#include <iterator>
#include <string_view>

namespace {
struct EnergyBand {
    int shift; // the figure is joules × 10^shift
    int decimals;
    std::string_view unit;
};
constexpr EnergyBand kBands[] = {{3, 2, " mJ"}, {0, 3, " J"}, {-3, 3, " kJ"}};
} // namespace

QString energyText(double joules) {
    if (!std::isfinite(joules))
        return readout::kPlaceholder;
    for (std::size_t i = 0;; ++i) {
        const EnergyBand& band = kBands[i];
        const QString figure = fixedText(joules, band.decimals, band.shift);
        // Decided on the rounded figure: 999.996 mJ is "1.000 J". kJ takes everything above.
        if (i + 1 == std::size(kBands) || std::abs(readDecimal(figure).value_or(0.0)) < 1000.0)
            return figure + QLatin1String(band.unit.data(), qsizetype(band.unit.size()));
    }
}

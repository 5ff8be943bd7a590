/*
 * Formats the statistics of the run and of the window as one table of strings. stabilityTable
 * first chooses a PowerColumns for the readout unit; its functions then write the power figures of
 * both rows, so the rows share units and, in W and %, decimals fitted to the largest figure of
 * either. Count and RSD bypass these functions because they do not depend on the unit. Figures
 * that are missing, not finite or without a meaning in the unit end up as dashes.
 */
#include "stability_texts.h"
#include "decimal_text.h"
#include "l10n.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {
const QString kNoFigure = QStringLiteral("----");
} // namespace

namespace {
// How one table writes its power figures: a unit for all of them and a way to a number.
struct PowerColumns {
    QString levelUnit;  // mean, minimum, maximum
    QString spreadUnit; // deviation, peak-to-peak
    std::function<QString(double mw)> level;
    // Takes the mean too, because in dB a deviation has no meaning without the level it stands on;
    // the linear units ignore it.
    std::function<QString(double meanMw, double deviationMw)> deviation;
    std::function<QString(double minimumMw, double maximumMw)> peakToPeak;
};

// Infinities and NaN count as no figure, so callers may divide or take logarithms first and leave
// the check to this function.
QString numberOrNone(std::optional<double> value, int decimals) {
    return value && std::isfinite(*value) ? fixedText(*value, decimals) : kNoFigure;
}

PowerColumns wattColumns(double largestMw, WattBands bands) {
    int decimals = 2;
    int shift = 0;
    QString unit = QStringLiteral("mW");
    // The upper band is tested first, and a figure exactly on a full scale stays in the band
    // below. With full scales of 1000 and 10000 mW, a largest figure of 2500 mW selects W with
    // three decimals, so 2500 mW reads 2.500.
    if (largestMw > bands.fullScale1) {
        shift = -3;
        unit = QStringLiteral("W");
    } else if (largestMw > bands.fullScale0) {
        decimals = 3;
        shift = -3;
        unit = QStringLiteral("W");
    }
    auto text = [decimals, shift](double mw) {
        return std::isfinite(mw) ? fixedText(mw, decimals, shift) : kNoFigure;
    };
    // The difference of two finite extremes can overflow to infinity, which text turns into
    // dashes.
    return {unit, unit, text, [text](double, double sd) { return text(sd); },
            [text](double lo, double hi) { return text(hi - lo); }};
}

PowerColumns logColumns(ReadoutUnit unit, std::optional<double> referenceMw) {
    const QString levelUnit =
        unit == ReadoutUnit::Dbm ? QStringLiteral("dBm") : QStringLiteral("dB");
    auto level = [unit, referenceMw](double mw) {
        return numberOrNone(readout::convert(mw, unit, referenceMw), 2);
    };
    auto ratio = [](double above, double below) -> std::optional<double> {
        // Written as negated comparisons so that NaN is refused along with zero and negative
        // powers, none of which has a logarithm.
        if (!(below > 0.0) || !(above > 0.0))
            return std::nullopt;
        return 10.0 * std::log10(above / below);
    };
    // A mean of 100 mW with a deviation of 10 mW gives 10 * log10(110 / 100) = 0.41 dB; extremes
    // of 50 and 100 mW give 3.01 dB.
    return {levelUnit, QStringLiteral("dB"), level,
            [ratio](double mean, double sd) { return numberOrNone(ratio(mean + sd, mean), 2); },
            [ratio](double lo, double hi) { return numberOrNone(ratio(hi, lo), 2); }};
}

PowerColumns percentColumns(std::optional<double> referenceMw, double largestMw) {
    // Without a positive, finite reference there is no share to give, and every power figure of
    // the table becomes dashes.
    const bool usable = referenceMw && *referenceMw > 0.0 && std::isfinite(*referenceMw);
    // Shares far beyond the reference keep their width by giving up decimals, as W does.
    const double largest = usable ? largestMw / *referenceMw * 100.0 : 0.0;
    // With a reference of 2 mW, a largest figure of 50 mW is 2500 %, so the whole table gets one
    // decimal.
    const int decimals = largest < 1000.0 ? 2 : largest < 10000.0 ? 1 : 0;
    auto share = [usable, referenceMw, decimals](double mw) {
        return usable ? numberOrNone(mw / *referenceMw * 100.0, decimals) : kNoFigure;
    };
    const QString unit = QStringLiteral("%");
    return {unit, unit, share, [share](double, double sd) { return share(sd); },
            [share](double lo, double hi) { return share(hi - lo); }};
}

double largestFigure(const StabilitySummary& s) {
    if (s.count == 0)
        return 0.0;
    // Absolute values, since readings may be negative; the spread takes part because it can exceed
    // both extremes: from -600 to 600 mW it is 1200 mW.
    return std::max({std::abs(s.mean), std::abs(s.minimum), std::abs(s.maximum),
                     std::abs(s.standardDeviation), std::abs(s.peakToPeak)});
}
} // namespace

StabilityTable stabilityTable(const StabilitySummary& run, const StabilitySummary& window,
                              const ReadoutChoice& choice, WattBands bands) {
    PowerColumns columns;
    switch (choice.unit) {
    case ReadoutUnit::Watt:
        columns = wattColumns(std::max(largestFigure(run), largestFigure(window)), bands);
        break;
    case ReadoutUnit::Dbm:
    case ReadoutUnit::Db:
        columns = logColumns(choice.unit, choice.referenceMw);
        break;
    case ReadoutUnit::Percent:
        columns =
            percentColumns(choice.referenceMw, std::max(largestFigure(run), largestFigure(window)));
        break;
    }
    StabilityTable table;
    // Same order as the figures in StabilityTexts; the two spread columns, third and fifth, take
    // the spread unit.
    table.units = {QString(),          columns.levelUnit, columns.spreadUnit, QStringLiteral("%"),
                   columns.spreadUnit, columns.levelUnit, columns.levelUnit};
    const std::array<const StabilitySummary*, 2> summaries = {&run, &window};
    for (std::size_t row = 0; row < 2; ++row) {
        const StabilitySummary& s = *summaries[row];
        StabilityTexts& texts = table.rows[row];
        texts.count = QString::number(s.count);
        // With no readings the other fields hold no statistics, so only the count, 0, is written.
        if (s.count == 0) {
            texts.mean = texts.deviation = texts.rsd = texts.peakToPeak = texts.minimum =
                texts.maximum = kNoFigure;
            continue;
        }
        texts.mean = columns.level(s.mean);
        texts.deviation = columns.deviation(s.mean, s.standardDeviation);
        texts.rsd = numberOrNone(s.rsdPercent, 2);
        texts.peakToPeak = columns.peakToPeak(s.minimum, s.maximum);
        texts.minimum = columns.level(s.minimum);
        texts.maximum = columns.level(s.maximum);
    }
    return table;
}

QString stabilityWindowText(StabilityWindow window) {
    const S& s = S::current();
    switch (window) {
    case StabilityWindow::Seconds10:
        return s.stabilitySeconds().arg(10);
    case StabilityWindow::Seconds60:
        return s.stabilitySeconds().arg(60);
    case StabilityWindow::Seconds600:
        return s.stabilityMinutes().arg(10);
    }
    return {};
}

StabilityWindow nextStabilityWindow(StabilityWindow window) {
    switch (window) {
    case StabilityWindow::Seconds10:
        return StabilityWindow::Seconds60;
    case StabilityWindow::Seconds60:
        return StabilityWindow::Seconds600;
    case StabilityWindow::Seconds600:
        break;
    }
    // The longest window wraps round to the shortest, and so would a value outside the
    // enumeration.
    return StabilityWindow::Seconds10;
}

#include "stability_texts.h"
#include "decimal_text.h"
#include "l10n.h"

#include <cmath>

namespace {
const QString kNoFigure = QStringLiteral("----");
} // namespace

QString stabilityPowerText(double milliwatts) {
    if (!std::isfinite(milliwatts))
        return kNoFigure;
    const double size = std::fabs(milliwatts);
    // The thresholds compare the rounded text, so 999.996 mW becomes "1.000 W", not "1000.00 mW".
    if (size >= 999.995)
        return fixedText(milliwatts, 3, -3, "W");
    if (size >= 0.99995)
        return fixedText(milliwatts, 2, 0, "mW");
    return fixedText(milliwatts, 1, 3, "\xB5W");
}

StabilityTexts stabilityTexts(const StabilitySummary& summary) {
    StabilityTexts texts;
    texts.count = QString::number(summary.count);
    if (summary.count == 0) {
        texts.mean = texts.deviation = texts.rsd = texts.peakToPeak = texts.minimum =
            texts.maximum = kNoFigure;
        return texts;
    }
    texts.mean = stabilityPowerText(summary.mean);
    texts.deviation = stabilityPowerText(summary.standardDeviation);
    texts.rsd = summary.rsdPercent && std::isfinite(*summary.rsdPercent)
                    ? fixedText(*summary.rsdPercent, 2, 0, "%")
                    : kNoFigure;
    texts.peakToPeak = stabilityPowerText(summary.peakToPeak);
    texts.minimum = stabilityPowerText(summary.minimum);
    texts.maximum = stabilityPowerText(summary.maximum);
    return texts;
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
    return StabilityWindow::Seconds10;
}

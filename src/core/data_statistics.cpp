// Running statistics of the power values, the scale marks under the progress bar and the
// highlighting of the range buttons.
#include "axis_range.h"
#include "data_process.h"
#include "decimal_text.h"
#include "global.h"
#include "screen_registry.h"

#include <cmath>
#include <limits>

std::optional<QString> Data::statisticsText(double value) {
    if (std::isnan(value))
        return std::nullopt;
    // Unlike the readout, the bands end at the full scales themselves, boundary included.
    if (value <= Global::fullScale0)
        return fixedText(value, 2) + QStringLiteral("mW");
    if (value <= Global::fullScale1)
        return fixedText(value, 3, -3) + QStringLiteral("W");
    return fixedText(value, 2, -3) + QStringLiteral("W");
}

void Data::updateAvg(double value) {
    ++avgCount;
    sumPower += value;
    avgPower = sumPower / avgCount;
    if (const auto text = statisticsText(avgPower))
        avgPowerText = *text;
    if (value < minPower) {
        minPower = value;
        if (const auto text = statisticsText(value))
            minPowerText = *text;
    }
    if (value > maxPower) {
        maxPower = value;
        if (const auto text = statisticsText(value))
            maxPowerText = *text;
    }
}

void Data::resetStatistics() {
    // The extremes start empty so that the first reading after Clear sets both.
    minPower = std::numeric_limits<double>::infinity();
    maxPower = -std::numeric_limits<double>::infinity();
    avgPower = 0.0;
    sumPower = 0.0;
    avgCount = 0;
}

bool Data::powerMarksAre(const std::array<QString, 5>& marks) const {
    return powerMark0 == marks[0] && powerMark1 == marks[1] && powerMark2 == marks[2] &&
           powerMark3 == marks[3] && powerMark4 == marks[4];
}

void Data::updatePowerMark(const QString& code) {
    const int fullScale = code == u"0"   ? Global::fullScale0
                          : code == u"1" ? Global::fullScale1
                          : code == u"2" ? Global::fullScale2
                                         : 0;
    // The same band of the same model gives the same texts: formatting them again is wasted.
    if (!m_marksCode.isEmpty() && code == m_marksCode && fullScale == m_marksFullScale &&
        powerMarksAre(m_marks))
        return;
    if (code == u"0") {
        const double fs = Global::fullScale0;
        powerMark1 = fixedText(fs / 4, 0);
        powerMark2 = fixedText(fs / 2, 0);
        powerMark3 = fixedText(fs * 3 / 4, 0);
        powerMark4 = QString::number(Global::fullScale0) + QStringLiteral("mW");
    } else if (code == u"1") {
        const double fs = Global::fullScale1;
        powerMark1 = fixedText(fs / 4000, 2);
        powerMark2 = fixedText(fs / 2000, 2);
        powerMark3 = fixedText(fs * 3 / 4000, 2);
        powerMark4 = shortestRealText(fs / 1000) + QStringLiteral(" W");
    } else if (code == u"2") {
        const double fs = Global::fullScale2;
        powerMark1 = fixedText(fs / 4000, 1);
        powerMark2 = fixedText(fs / 2000, 1);
        powerMark3 = fixedText(fs * 3 / 4000, 1);
        powerMark4 = shortestRealText(fs / 1000) + QStringLiteral(" W");
    } else {
        return;
    }
    powerMark0 = QStringLiteral("0");
    m_marksCode = code;
    m_marksFullScale = fullScale;
    m_marks = {powerMark0, powerMark1, powerMark2, powerMark3, powerMark4};
}

void Data::updateRangeButton() {
    std::uint32_t* const buttons[] = {&colorRangeBt0, &colorRangeBt1, &colorRangeBt2,
                                      &colorRangeBt3};
    const QStringView codes[] = {u"0", u"1", u"2", u"3"};
    qsizetype highlighted = -1;
    for (qsizetype i = 0; i < 4; ++i)
        if (rangeCode == codes[i])
            highlighted = i;
    if (highlighted < 0)
        return;
    // The highlight takes the theme colour of the screen showing; without one nothing changes.
    const ScreenState* screen = selectCurrentInstance();
    if (!screen)
        return;
    const std::uint32_t primary = screen->primaryColor();
    for (qsizetype i = 0; i < 4; ++i)
        *buttons[i] = i == highlighted ? primary : kRangeButtonIdleColor;
}

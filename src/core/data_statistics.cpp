// Running statistics of the power values and their stability figures, the scale marks under
// the progress bar and the highlighting of the range buttons.
#include "data_process.h"
#include "decimal_text.h"
#include "global.h"
#include "reading_scale.h"
#include "screen_registry.h"

#include <cmath>
#include <limits>

std::optional<QString> Data::statisticsText(double value) {
    if (std::isnan(value))
        return std::nullopt;
    // Unlike the readout, the bands end at the full scales themselves, boundary included.
    if (value <= Global::meter().fullScale0)
        return fixedText(value, 2, 0, "mW");
    if (value <= Global::meter().fullScale1)
        return fixedText(value, 3, -3, "W");
    return fixedText(value, 2, -3, "W");
}

void Data::updateAvg(double value) {
    ++avgCount;
    sumPower += value;
    // The running mean equals sumPower / avgCount, and stays finite where the sum of large
    // readings would overflow (each term is at most a double over the count).
    avgPower += value / avgCount - avgPower / avgCount;
    if (const auto text = readoutStatisticsText(avgPower))
        avgPowerText = *text;
    if (value < minPower) {
        minPower = value;
        if (const auto text = readoutStatisticsText(value))
            minPowerText = *text;
    }
    if (value > maxPower) {
        maxPower = value;
        if (const auto text = readoutStatisticsText(value))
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

void Data::updatePowerMark(const QString& code) {
    const int band = code == u"0" ? 0 : code == u"1" ? 1 : code == u"2" ? 2 : -1;
    if (band < 0)
        return;
    const int fullScales[] = {Global::meter().fullScale0, Global::meter().fullScale1,
                              Global::meter().fullScale2};
    const int fullScale = fullScales[band];
    // Automatic ranging asks for the marks at every display refresh, and a beam near a band
    // edge switches bands often: the texts of each band are made once per model.
    BandMarks& cached = m_bandMarks[static_cast<std::size_t>(band)];
    if (cached.fullScale != fullScale || cached.choice != m_readout || cached.marks[4].isEmpty()) {
        cached.marks = scaleMarks(band, fullScale, m_readout);
        cached.fullScale = fullScale;
        cached.choice = m_readout;
    }
    m_markBand = band;
    QString* const fields[] = {&powerMark0, &powerMark1, &powerMark2, &powerMark3, &powerMark4};
    for (std::size_t i = 0; i < cached.marks.size(); ++i)
        if (!fields[i]->isSharedWith(cached.marks[i]))
            *fields[i] = cached.marks[i];
}

void Data::updateRangeButton() {
    std::uint32_t* const buttons[] = {
        &Global::meter().colorRangeBt0, &Global::meter().colorRangeBt1,
        &Global::meter().colorRangeBt2, &Global::meter().colorRangeBt3};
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

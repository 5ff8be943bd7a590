#include "live_series.h"

#include "data_process.h"

#include <cmath>

LiveSeries::LiveSeries(Data& data) {
    data.addReadingListener([this](const ReadingEvent& event) { take(event); });
}

void LiveSeries::take(const ReadingEvent& event) {
    if (event.run != m_run) {
        m_run = event.run;
        m_series.clear();
        m_runStartUtc = event.utcMs - qint64(std::llround(event.elapsedS * 1000.0));
    }
    bool known = false;
    const int range = event.rangeCode.toInt(&known);
    m_series.append(event.elapsedS, event.powerMw, known ? range : -1, event.wavelengthNm);
    if (m_onGrew)
        m_onGrew();
}

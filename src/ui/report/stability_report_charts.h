#pragma once
#include <QImage>
#include <QSize>
#include <QString>

class PowerSeries;

// The pictures of a stability report, drawn as the program's charts look (dark, the chart
// axes, the curve colour).
namespace stabilityreport {

inline constexpr QSize kChartSize{720, 300};

// The measured readings over the test's time, with the live chart's axes (time from the first
// reading measured).
[[nodiscard]] QImage curveImage(const PowerSeries& series, QSize size = kChartSize);
// How many readings fell into each of about sqrt(N) equal power bins (10 to 40), with the
// power axis below and the count on the left; `powerTitle` and `countTitle` are its titles.
[[nodiscard]] QImage histogramImage(const PowerSeries& series, const QString& powerTitle,
                                    const QString& countTitle, QSize size = kChartSize);

} // namespace stabilityreport

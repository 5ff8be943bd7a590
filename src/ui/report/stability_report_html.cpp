/*
 * Turns the result of a test into two texts, an HTML page to read and a JSON object for scripts,
 * and leaves saving them to the caller. html() appends headings and table rows to one string;
 * small helpers format each value or put the "no figure" text in its place, and row() escapes what
 * goes into a cell. figuresJson() takes the same result but keeps the numbers unrounded and writes
 * null for what is missing. The page follows the program's current language, while the JSON keys
 * and end codes stay the same in all languages.
 */
#include "report/stability_report.h"

#include "chart/chart_axes.h"
#include "l10n.h"
#include "reading_schema.h"
#include "stability_test.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace stabilityreport {
namespace {

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

QString timeText(qint64 utcMs) {
    // A time of 0 or less means that this point was never recorded.
    if (utcMs <= 0)
        return S::current().stabilityTestNoFigure();
    // Written in UTC with milliseconds, so the page reads the same in every time zone and agrees
    // with the JSON.
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz 'UTC'"));
}

QString orNone(const QString& text) {
    return text.isEmpty() ? S::current().stabilityTestNoFigure() : text;
}

// Powers in the unit the chart would show them in (W or mW), six significant digits.
struct PowerUnit {
    QString unit;
    // Divides a power in mW to get the shown unit: with 1000 and "W", 1234.5678 mW becomes
    // "1.23457 W".
    double mwPerUnit = 1.0;
    [[nodiscard]] QString text(double mw) const {
        return QStringLiteral("%1 %2").arg(QString::number(mw / mwPerUnit, 'g', 6), unit);
    }
    // For figures that may be missing; a plain double goes to the overload above, and its caller
    // must know that it is valid.
    [[nodiscard]] QString text(const std::optional<double>& mw) const {
        return mw ? text(*mw) : S::current().stabilityTestNoFigure();
    }
};

// Takes a fraction, not a percentage: 0.01234 becomes "1.234 %".
QString percentText(const std::optional<double>& fraction) {
    if (!fraction)
        return S::current().stabilityTestNoFigure();
    return QStringLiteral("%1 %").arg(QString::number(*fraction * 100.0, 'g', 4));
}

QString rangeText(const QString& code) {
    // This code is shown as the word for automatic; other codes appear as they are. The JSON keeps
    // the raw code in each case.
    if (code == QStringLiteral("3"))
        return S::current().auto_();
    return orNone(code);
}

QString secondsText(int seconds) {
    return S::current().stabilitySeconds().arg(seconds);
}

// One row of a two-column table.
void row(QString& out, const QString& label, const QString& value) {
    // Label and value are escaped here, so callers pass plain text; passing escaped text would
    // show the entities. Both go in with one arg() call, so a "%2" inside a label is not taken for
    // a place to fill.
    out += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(escaped(label), escaped(value));
}

// These words are read by scripts and must not change with the language or the wording of
// endText(). The switch has no default, which lets a compiler warn when a new End value lacks its
// case.
const char* endKey(StabilityTestResult::End end) {
    switch (end) {
    case StabilityTestResult::End::Completed:
        return "completed";
    case StabilityTestResult::End::Stopped:
        return "stopped";
    case StabilityTestResult::End::LinkLost:
        return "link_lost";
    case StabilityTestResult::End::RunEnded:
        return "run_ended";
    case StabilityTestResult::End::FactorChanged:
        return "factor_changed";
    }
    return "";
}

QJsonValue orNull(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

// The counterpart of endKey() for people, in the current language; a new End value needs a case in
// both.
QString endText(StabilityTestResult::End end) {
    const S& s = S::current();
    switch (end) {
    case StabilityTestResult::End::Completed:
        return s.stabilityTestCompleted();
    case StabilityTestResult::End::Stopped:
        return s.stabilityTestStopped();
    case StabilityTestResult::End::LinkLost:
        return s.stabilityTestLinkLost();
    case StabilityTestResult::End::RunEnded:
        return s.stabilityTestRunEnded();
    case StabilityTestResult::End::FactorChanged:
        return s.stabilityTestFactorChanged();
    }
    return {};
}

QString html(const StabilityTestResult& r, const QString& curveSource,
             const QString& histogramSource, int imageWidth) {
    const S& s = S::current();
    const StabilityTestFigures& f = r.figures;
    // The larger magnitude of minimum and maximum picks one unit for all powers on the page, so
    // mean, deviation and extremes can be compared directly.
    const AxisData axis = chartaxes::axisFor(std::max(std::abs(f.minMw), std::abs(f.maxMw)));
    const PowerUnit power{axis.unit, axis.unitDivisor};
    // Only two page languages are told apart: a locale that starts with "zh" gives "zh-CN", all
    // others give "en".
    const bool chinese = S::currentLocaleName().startsWith(QStringLiteral("zh"));

    QString out;
    out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\"><head><meta charset=\"utf-8\">\n")
               .arg(chinese ? QStringLiteral("zh-CN") : QStringLiteral("en"));
    out += QStringLiteral("<title>%1</title>\n").arg(escaped(s.stabilityTestReportTitle()));
    out += QStringLiteral(
        "<style>body{font-family:sans-serif;margin:24px;color:#222}"
        "h1{font-size:20px}h2{font-size:16px;margin-top:18px}"
        "table{border-collapse:collapse}th,td{padding:2px 12px 2px 0;text-align:left;"
        "vertical-align:top}th{font-weight:normal;color:#555}td.n{text-align:right}"
        ".stopped{color:#b00020;font-weight:bold}</style>\n</head><body>\n");
    out += QStringLiteral("<h1>%1</h1>\n").arg(escaped(s.stabilityTestReportTitle()));
    // Every end other than a completed test gets the class "stopped", which the style sheet shows
    // bold and red; "done" has no style of its own.
    out += QStringLiteral("<p class=\"%1\">%2: %3</p>\n")
               .arg(r.completed() ? QStringLiteral("done") : QStringLiteral("stopped"),
                    escaped(s.stabilityTestOutcome()), escaped(endText(r.end)));

    out += QStringLiteral("<h2>%1</h2>\n<table>\n").arg(escaped(s.stabilityTestMeter()));
    row(out, s.stabilityTestModel(), orNone(r.meter.identity.model));
    row(out, s.stabilityTestSerial(), orNone(r.meter.identity.serialNumber));
    row(out, s.stabilityTestFirmware(), orNone(r.meter.identity.fwVersion));
    row(out, s.stabilityTestWavelength(), QStringLiteral("%1 nm").arg(r.meter.wavelengthNm));
    row(out, s.stabilityTestRange(), rangeText(r.meter.rangeCode));
    row(out, s.correctionFactor(), QString::number(r.meter.correctionFactor, 'g', 10));
    out += QStringLiteral("</table>\n");

    out += QStringLiteral("<h2>%1</h2>\n<table>\n").arg(escaped(s.stabilityTestTimes()));
    row(out, s.stabilityTestWarmUp(), secondsText(r.settings.warmUpS));
    row(out, s.stabilityTestDuration(), secondsText(r.settings.durationS));
    // An interval of 0 or less means that no reading was left out between two measurements.
    row(out, s.stabilityTestInterval(),
        r.settings.intervalS > 0 ? secondsText(r.settings.intervalS)
                                 : s.stabilityTestEveryReading());
    row(out, s.stabilityTestStarted(), timeText(r.startUtcMs));
    row(out, s.stabilityTestMeasuredFrom(), timeText(r.measureUtcMs));
    row(out, s.stabilityTestEnded(), timeText(r.endUtcMs));
    // Only the file's name is given, so the report does not reveal the folder it was saved in.
    row(out, s.stabilityTestSessionLog(), orNone(QFileInfo(r.sessionLogPath).fileName()));
    // Without readings there is no first and last time, so the row is left out. Its label is empty
    // because it continues the session log's row.
    if (f.count > 0)
        row(out, {},
            s.stabilityTestRows().arg(QString::number(f.firstS, 'f', 3),
                                      QString::number(f.lastS, 'f', 3)));
    row(out, s.stabilityTestProgram(), QStringLiteral("korva-laserpower %1").arg(KORVA_VERSION));
    out += QStringLiteral("</table>\n");

    out += QStringLiteral("<h2>%1</h2>\n<table id=\"figures\">\n")
               .arg(escaped(s.stabilityTestFigures()));
    row(out, s.stabilityCount(), QString::number(f.count));
    // Mean, minimum and maximum are plain numbers that say nothing about being valid, so the count
    // decides. The other figures are optional and bring that answer with them.
    row(out, s.stabilityMean(), f.count > 0 ? power.text(f.meanMw) : s.stabilityTestNoFigure());
    row(out, s.stabilityTestSd(), power.text(f.sdMw));
    row(out, s.stabilityTestRms(), percentText(f.rmsStability));
    row(out, s.stabilityTestPeakToPeak(), percentText(f.peakToPeakStability));
    row(out, s.stabilityMin(), f.count > 0 ? power.text(f.minMw) : s.stabilityTestNoFigure());
    row(out, s.stabilityMax(), f.count > 0 ? power.text(f.maxMw) : s.stabilityTestNoFigure());
    // The drift is dereferenced only after the check, because its text is wrapped once more to add
    // "per hour".
    row(out, s.stabilityTestDrift(),
        f.driftMwPerHour ? s.stabilityTestPerHour().arg(power.text(*f.driftMwPerHour))
                         : s.stabilityTestNoFigure());
    row(out, s.stabilityTestDriftChange(), power.text(f.driftChangeMw));
    out += QStringLiteral("</table>\n");

    // The pictures start a page of their own when printed, each under its heading.
    const QString picture =
        QStringLiteral("<h2%4>%1</h2>\n<p><img src=\"%2\" width=\"%3\" alt=\"%1\"></p>\n");
    // The first arg() fills the heading, in both of its places, and the source; the next two fill
    // the width and then the style. Changing the order of the calls would swap those last two.
    out += picture.arg(escaped(s.stabilityTestCurve()), curveSource)
               .arg(imageWidth)
               .arg(QStringLiteral(" style=\"page-break-before:always\""));
    // The empty string removes the style place, so only the curve forces a new page and the
    // histogram follows below it.
    out += picture.arg(escaped(s.stabilityTestHistogram()), histogramSource)
               .arg(imageWidth)
               .arg(QString());
    out += QStringLiteral("</body></html>\n");
    return out;
}

QByteArray figuresJson(const StabilityTestResult& r) {
    const StabilityTestFigures& f = r.figures;
    QJsonObject meter{{QStringLiteral("model"), r.meter.identity.model},
                      {QStringLiteral("serial"), r.meter.identity.serialNumber},
                      {QStringLiteral("hardware"), r.meter.identity.hwVersion},
                      {QStringLiteral("firmware"), r.meter.identity.fwVersion},
                      {QStringLiteral("wavelength_nm"), r.meter.wavelengthNm},
                      {QStringLiteral("range"), r.meter.rangeCode},
                      {QStringLiteral("correction_factor"), r.meter.correctionFactor}};
    // Uses the same rule as timeText(): a time of 0 or less is unknown and becomes null.
    const auto utc = [](qint64 ms) {
        return ms > 0 ? QJsonValue(QString::fromLatin1(reading_schema::utcText(ms)))
                      : QJsonValue(QJsonValue::Null);
    };
    const bool any = f.count > 0;
    // Covers the figures that are plain numbers: with a count of 0 they become null, so a script
    // cannot mistake an unset value for a measured one.
    const auto ifAny = [any](double v) { return any ? QJsonValue(v) : QJsonValue(); };
    // QJsonObject sorts its keys, so the order here does not decide the order in the file. Powers
    // are always in mW, whatever unit the page uses, and the two stabilities are fractions:
    // 0.01234 here is "1.234 %" on the page.
    QJsonObject o{
        {QStringLiteral("format"), QStringLiteral("korva-stability-report/1")},
        {QStringLiteral("program_version"), QStringLiteral(KORVA_VERSION)},
        {QStringLiteral("session_log"), QFileInfo(r.sessionLogPath).fileName()},
        {QStringLiteral("end"), QString::fromLatin1(endKey(r.end))},
        {QStringLiteral("warm_up_s"), r.settings.warmUpS},
        {QStringLiteral("duration_s"), r.settings.durationS},
        {QStringLiteral("interval_s"), r.settings.intervalS},
        {QStringLiteral("start_utc"), utc(r.startUtcMs)},
        {QStringLiteral("measure_utc"), utc(r.measureUtcMs)},
        {QStringLiteral("end_utc"), utc(r.endUtcMs)},
        {QStringLiteral("meter"), meter},
        {QStringLiteral("elapsed_from_s"), ifAny(f.firstS)},
        {QStringLiteral("elapsed_to_s"), ifAny(f.lastS)},
        {QStringLiteral("n"), f.count},
        {QStringLiteral("mean_mW"), ifAny(f.meanMw)},
        {QStringLiteral("sd_mW"), orNull(f.sdMw)},
        {QStringLiteral("min_mW"), ifAny(f.minMw)},
        {QStringLiteral("max_mW"), ifAny(f.maxMw)},
        {QStringLiteral("rms_stability"), orNull(f.rmsStability)},
        {QStringLiteral("peak_to_peak_stability"), orNull(f.peakToPeakStability)},
        {QStringLiteral("drift_mW_per_h"), orNull(f.driftMwPerHour)},
        {QStringLiteral("drift_change_mW"), orNull(f.driftChangeMw)},
    };
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace stabilityreport

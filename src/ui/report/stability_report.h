#pragma once
#include <QByteArray>
#include <QString>

#include "stability_test.h"

// The report of a guided stability test, saved beside its session log in the program's
// language: "<log name>_stability.html" (self-contained: the pictures are PNG data URIs),
// "<log name>_stability.pdf" (Qt's own PDF writer) and "<log name>_stability.json", the figures
// at full precision for scripts. The files are owner-only and never replace anything: when one
// of the names is taken, the next copy is "_stability_2" and so on.
namespace stabilityreport {

struct Files {
    QString html;
    QString pdf;
    QString json;
};

// The names beside `sessionLogPath` for copy `copy` (1: no number).
[[nodiscard]] Files pathsFor(const QString& sessionLogPath, int copy = 1);

// Writes the three files; false with the reason in `error` (and nothing left half-written
// under a report's name) when they could not be saved.
bool write(const StabilityTestResult& result, Files* written, QString* error);

// The report as HTML with the pictures taken from `curveSource` and `histogramSource` (data
// URIs for the file, resource names for the PDF), shown `imageWidth` wide.
[[nodiscard]] QString html(const StabilityTestResult& result, const QString& curveSource,
                           const QString& histogramSource, int imageWidth);

// How the test ended, as the report and the dialog say it.
[[nodiscard]] QString endText(StabilityTestResult::End end);

// The figures and the test's settings, meter and times as JSON; a figure that cannot be had
// is null.
[[nodiscard]] QByteArray figuresJson(const StabilityTestResult& result);

} // namespace stabilityreport

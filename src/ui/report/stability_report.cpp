/*
 * Saves a finished test as JSON, HTML and PDF under one common name beside its session log.
 * write() looks for a free set of names, draws both pictures once and hands them to the writers:
 * the HTML carries them as data URIs, the PDF as resources of its text document. Each writer gets
 * its file from create(), which notes the path in a shared list, and write() removes the listed
 * files again if a later step fails. Errors go through fail(), which logs the reason and passes it
 * on.
 */
#include "report/stability_report.h"

#include "l10n.h"
#include "report/stability_report_charts.h"
#include "safe_file.h"
#include "stability_test.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>

Q_LOGGING_CATEGORY(lcStabilityReport, "korva.ui.report")

namespace stabilityreport {
namespace {

// Octal mode: the owner may read and write, group and others get nothing.
constexpr int kOwnerOnly = 0600;
// Copies tried beside one session log before giving up.
constexpr int kMaxCopies = 99;
// These names are looked up among the resources added to the QTextDocument in writePdf(), not on
// disk.
const QString kCurveResource = QStringLiteral("curve.png");
const QString kHistogramResource = QStringLiteral("histogram.png");

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString dataUri(const QByteArray& png) {
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Returns false in every case, so a caller can report and leave in one statement; `error` may be
// null.
bool fail(const QString& why, QString* error) {
    qCWarning(lcStabilityReport).noquote() << why;
    if (error)
        *error = why;
    return false;
}

// A new owner-only file at `path`, noted in `made`; nothing may stand there already.
std::unique_ptr<QFile> create(const QString& path, QStringList& made, QString* error) {
    // A path is noted only after its file was really created. A file that someone else put there
    // is therefore never on the list that write() deletes from.
    safe_file::Opened opened =
        safe_file::open(path, QIODevice::WriteOnly, safe_file::Create::New, kOwnerOnly);
    if (!opened.file)
        fail(QStringLiteral("cannot make %1: %2").arg(QDir::toNativeSeparators(path), opened.error),
             error);
    else
        made << path;
    return std::move(opened.file);
}

bool writeWhole(const QString& path, const QByteArray& bytes, QStringList& made, QString* error) {
    const std::unique_ptr<QFile> file = create(path, made, error);
    if (!file)
        return false;
    // QFile buffers its output, so a full disk may show only at the flush; both results are
    // checked.
    if (file->write(bytes) != bytes.size() || !file->flush())
        return fail(QStringLiteral("cannot write %1: %2")
                        .arg(QDir::toNativeSeparators(path), file->errorString()),
                    error);
    return true;
}

bool writePdf(const QString& path, const StabilityTestResult& result, const QImage& curve,
              const QImage& histogram, QStringList& made, QString* error) {
    const std::unique_ptr<QFile> file = create(path, made, error);
    if (!file)
        return false;
    // Declared after `file`, so the writer is destroyed before the device it writes to.
    QPdfWriter writer(file.get());
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(S::current().stabilityTestReportTitle());
    writer.setCreator(QStringLiteral("korva-laserpower %1").arg(KORVA_VERSION));
    QTextDocument document;
    document.addResource(QTextDocument::ImageResource, QUrl(kCurveResource), curve);
    document.addResource(QTextDocument::ImageResource, QUrl(kHistogramResource), histogram);
    // Laid out in points on the page's printable area, the pictures as wide as the text.
    const QSizeF page = writer.pageLayout().paintRect(QPageLayout::Point).size();
    document.setPageSize(page);
    // A4 less two margins of 15 mm is about 510 points wide, which makes the pictures about 470
    // wide instead of 720.
    document.setHtml(html(result, kCurveResource, kHistogramResource,
                          std::min(kChartSize.width(), int(page.width()) - 40)));
    document.print(&writer);
    // print() returns no result, so a failure is looked for in the flush and in a file that stayed
    // empty.
    if (!file->flush() || file->size() == 0)
        return fail(QStringLiteral("cannot write %1: %2")
                        .arg(QDir::toNativeSeparators(path), file->errorString()),
                    error);
    return true;
}

// One taken name rules out the whole set, which keeps the same number on all three files.
bool anyTaken(const Files& files) {
    for (const QString& path : {files.html, files.pdf, files.json})
        if (safe_file::kindOf(path) != safe_file::PathKind::Absent)
            return true;
    return false;
}

} // namespace

// For "run.csv", copy 1 gives "run_stability.html" and copy 3 gives "run_stability_3.html". Only
// the last suffix is dropped, so "a.b.csv" starts with "a.b".
Files pathsFor(const QString& sessionLogPath, int copy) {
    const QFileInfo log(QDir::fromNativeSeparators(sessionLogPath));
    QString stem = log.completeBaseName() + QStringLiteral("_stability");
    if (copy > 1)
        stem += QStringLiteral("_%1").arg(copy);
    const QDir folder = log.dir();
    const auto path = [&](const char* extension) {
        return QDir::toNativeSeparators(folder.filePath(stem + QLatin1String(extension)));
    };
    return {path(".html"), path(".pdf"), path(".json")};
}

bool write(const StabilityTestResult& result, Files* written, QString* error) {
    if (result.sessionLogPath.isEmpty() || !result.series)
        return fail(S::current().stabilityTestNoSessionLog(), error);
    Files files = pathsFor(result.sessionLogPath);
    for (int copy = 2; anyTaken(files); ++copy) {
        // Copies 1 to 99 are tried; the loop gives up when copy 99 is taken too.
        if (copy > kMaxCopies)
            return fail(QStringLiteral("%1 copies of the report exist already").arg(kMaxCopies),
                        error);
        files = pathsFor(result.sessionLogPath, copy);
    }
    const QImage curve = curveImage(*result.series);
    const QImage histogram =
        histogramImage(*result.series, S::current().stabilityTestHistogramPower(),
                       S::current().stabilityTestHistogramCount());
    const QString page =
        html(result, dataUri(pngBytes(curve)), dataUri(pngBytes(histogram)), kChartSize.width());
    // When a part fails, the parts made go again, so no report stands half made.
    QStringList made;
    // The chain stops at the first part that fails, with its reason in `error`.
    const bool ok = writeWhole(files.json, figuresJson(result), made, error) &&
                    writeWhole(files.html, page.toUtf8(), made, error) &&
                    writePdf(files.pdf, result, curve, histogram, made, error);
    if (!ok) {
        // Each writer has closed its file on return, so the files can be removed here.
        for (const QString& path : made)
            QFile::remove(path);
        return false;
    }
    qCInfo(lcStabilityReport).noquote() << "stability report:" << files.pdf;
    if (written)
        *written = files;
    return true;
}

} // namespace stabilityreport

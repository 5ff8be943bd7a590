/*
 * Writes a time span of the series as CSV rows, or an image as PNG, to a given path. Both writers
 * get their file from openForWriting(), which empties an existing one, and both flush before they
 * report success. On failure they return false, log the reason and store it in `error` when that
 * is not null. CSV text is gathered in a buffer and handed to the file in chunks, so a long series
 * is not held in memory as one text.
 */
#include "chart/explorer_export.h"

#include "power_series.h"
#include "safe_file.h"
#include "session_log_format.h"

#include <QFile>
#include <QImageWriter>
#include <QLoggingCategory>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcChartExport, "korva.ui.chart.export")

namespace explorerexport {
namespace {

constexpr int kOwnerOnly = 0600;
constexpr qsizetype kWriteChunk = 64 * 1024;

// Returns null on failure, with the reason already logged and stored, so callers just return
// false.
std::unique_ptr<QFile> openForWriting(const QString& path, QString* error) {
    safe_file::Opened opened = safe_file::open(path, QIODevice::WriteOnly | QIODevice::Truncate,
                                               safe_file::Create::IfMissing, kOwnerOnly);
    if (!opened.file) {
        const QString why = opened.notRegular
                                ? QStringLiteral("%1 is not a regular file").arg(path)
                                : QStringLiteral("cannot write %1: %2").arg(path, opened.error);
        qCWarning(lcChartExport).noquote() << why;
        if (error)
            *error = why;
    }
    return std::move(opened.file);
}

// Returns false so that a caller can report and leave in one statement. The file must still be
// open in the caller, since the reason is read from it.
bool failed(QFile& file, QString* error) {
    const QString why =
        QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
    qCWarning(lcChartExport).noquote() << why;
    if (error)
        *error = why;
    return false;
}

// The date and time text of a second, made once per second as the session log does.
struct SecondText {
    // No millisecond time divides down to this value, so the first call to of() makes the text.
    qint64 second = std::numeric_limits<qint64>::min();
    QByteArray text;

    const QByteArray& of(qint64 utcMs) {
        // Rounds down for times before 1970 too: -1 ms belongs to second -1, where plain division
        // would give 0.
        const qint64 s = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
        if (s != second) {
            second = s;
            text = session_log_format::utcSecondText(s * 1000);
        }
        return text;
    }
};

void appendRow(QByteArray& out, const PowerSeries& series, qsizetype row, qint64 runStartUtcMs,
               SecondText& seconds) {
    namespace fmt = session_log_format;
    // Rounded, because a product just below a whole millisecond would otherwise lose one. Both
    // time columns come from this value and so agree.
    const qint64 elapsedMs = qint64(std::llround(series.elapsedAt(row) * 1000.0));
    const qint64 utcMs = runStartUtcMs + elapsedMs;
    out += seconds.of(utcMs);
    fmt::appendMillisecondsZ(out, utcMs);
    out += ',';
    fmt::appendSeconds(out, elapsedMs);
    out += ',';
    // The shortest digits that read back as the same double.
    out += QByteArray::number(series.powerAt(row), 'g', QLocale::FloatingPointShortest);
    out += ',';
    // A negative range leaves the field empty; the comma after it is still written, so the
    // wavelength keeps its column.
    if (const int range = series.rangeAt(row); range >= 0)
        out += QByteArray::number(range);
    out += ',';
    out += QByteArray::number(series.wavelengthAt(row));
    out += '\n';
}

} // namespace

bool writeCsv(const QString& path, const PowerSeries& series, double fromS, double toS,
              qint64 runStartUtcMs, QString* error) {
    const std::unique_ptr<QFile> file = openForWriting(path, error);
    if (!file)
        return false;
    QByteArray chunk = QByteArrayLiteral("time_utc,elapsed_s,power_mW,range,wavelength_nm\n");
    chunk.reserve(kWriteChunk + 128);
    SecondText seconds;
    // Stops at the first row later than toS, which relies on rows being in time order. A row
    // exactly at toS is written.
    for (qsizetype row = series.lowerBound(fromS);
         row < series.size() && series.elapsedAt(row) <= toS; ++row) {
        appendRow(chunk, series, row, runStartUtcMs, seconds);
        if (chunk.size() >= kWriteChunk) {
            if (file->write(chunk) != chunk.size())
                return failed(*file, error);
            chunk.clear();
        }
    }
    // Writes what is left, which is just the header if no row was in the span. QFile buffers, so a
    // full disk may show up only at the flush.
    if (file->write(chunk) != chunk.size() || !file->flush())
        return failed(*file, error);
    return true;
}

bool writePng(const QString& path, const QImage& image, QString* error) {
    const std::unique_ptr<QFile> file = openForWriting(path, error);
    if (!file)
        return false;
    // The format is named here, so the path's suffix plays no part.
    QImageWriter writer(file.get(), "png");
    if (!writer.write(image)) {
        const QString why = QStringLiteral("cannot write %1: %2").arg(path, writer.errorString());
        qCWarning(lcChartExport).noquote() << why;
        if (error)
            *error = why;
        return false;
    }
    return file->flush() || failed(*file, error);
}

} // namespace explorerexport

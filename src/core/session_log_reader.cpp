#include "session_log_reader.h"
#include "logging.h"
#include "safe_file.h"
#include "session_log_lines.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <utility>
#include <vector>

namespace {
// Read in blocks rather than mapped: a file cut short by another program while it is read
// would end a mapping with SIGBUS, a read just ends early. A block fits the CPU's caches.
constexpr qsizetype kBlockBytes = 1 << 20;
// The longest line kept: a session log's lines are well under 300 bytes.
constexpr qsizetype kMaxLineBytes = 4096;

LoadedSession unreadable(LoadedSession loaded, const QString& reason, bool cancelled = false) {
    loaded.usable = false;
    loaded.series = PowerSeries(); // its memory goes too
    loaded.firstProblem = SessionLogProblem{0, reason};
    if (cancelled)
        qCInfo(lcRecording) << "reading the session log" << loaded.path << "was cancelled";
    else
        qCWarning(lcRecording) << "session log" << loaded.path << "cannot be read:" << reason;
    return loaded;
}

// Opens what the user chose: a symbolic link is followed to its target, which must be a
// regular file like any other (a FIFO would block, a device never end).
safe_file::Opened openForReading(const QString& path) {
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    return safe_file::open(target.isEmpty() ? path : target, QIODevice::ReadOnly,
                           safe_file::Create::No);
}

// Reserves the rows the rest of the file will hold, judged by the rows read so far, so the
// series grows without copies and ends within a few percent of its size.
void reserveFor(PowerSeries& series, const SessionLogLines& lines, qint64 readBytes,
                qint64 fileBytes) {
    if (series.isEmpty() || lines.rowBytes() <= 0)
        return;
    const double bytesPerRow = double(lines.rowBytes()) / double(series.size());
    const double more = double(std::max<qint64>(0, fileBytes - readBytes)) / bytesPerRow;
    series.reserve(series.size() + qsizetype(more * 1.02) + 64);
}

void report(const LoadedSession& loaded) {
    if (!loaded.firstProblem)
        return;
    const SessionLogProblem& problem = *loaded.firstProblem;
    if (!loaded.usable)
        qCWarning(lcRecording) << "session log" << loaded.path << "line" << problem.lineNumber
                               << ":" << problem.reason;
    else
        qCWarning(lcRecording).nospace()
            << "session log " << loaded.path << ": " << loaded.badRows << " bad rows left out ("
            << loaded.skipped[std::size_t(SkipKind::Unreadable)] << " unreadable, "
            << loaded.skipped[std::size_t(SkipKind::PowerOutOfRange)] << " power out of range, "
            << loaded.skipped[std::size_t(SkipKind::TimeOutOfRange)] << " time out of range, "
            << loaded.skipped[std::size_t(SkipKind::TimeBackwards)] << " time going backwards, "
            << loaded.skipped[std::size_t(SkipKind::TimeJumpsAhead)]
            << " time jumping ahead), the first at line " << problem.lineNumber << ": "
            << problem.reason;
}
} // namespace

LoadedSession readSessionLog(const QString& path, const std::atomic_bool* cancel,
                             const std::function<void(double)>& progress) {
    LoadedSession loaded;
    loaded.path = path;
    const safe_file::Opened opened = openForReading(path);
    if (!opened.file)
        return unreadable(std::move(loaded),
                          opened.notRegular
                              ? QStringLiteral("not a regular file (a folder, FIFO or device)")
                              : QStringLiteral("cannot open the file: %1").arg(opened.error));
    QFile& file = *opened.file;
    const qint64 fileBytes = file.size();

    SessionLogLines lines(loaded);
    std::vector<char> buffer(std::size_t(kBlockBytes + kMaxLineBytes));
    qsizetype held = 0;    // the start of a line carried over from the last block
    bool skipping = false; // inside a line already reported as too long
    qint64 lineNumber = 0;
    qint64 readBytes = 0;
    bool reserved = false;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return unreadable(std::move(loaded), QStringLiteral("reading was cancelled"), true);
        const qint64 got = file.read(buffer.data() + held, kBlockBytes);
        if (got < 0)
            return unreadable(std::move(loaded),
                              QStringLiteral("reading failed: %1").arg(file.errorString()));
        if (got == 0)
            break;
        readBytes += got;
        const char* next = buffer.data();
        const char* const end = buffer.data() + held + got;
        while (const auto* lf =
                   static_cast<const char*>(std::memchr(next, '\n', std::size_t(end - next)))) {
            const qsizetype length = lf - next;
            const bool wasSkipping = std::exchange(skipping, false);
            if (!wasSkipping) {
                ++lineNumber;
                const bool goOn = length > kMaxLineBytes
                                      ? lines.tooLong(lineNumber, kMaxLineBytes)
                                      : lines.line({next, std::size_t(length)}, lineNumber);
                if (!goOn) {
                    report(loaded);
                    return loaded;
                }
            }
            next = lf + 1;
        }
        held = end - next;
        if (held > kMaxLineBytes || (skipping && held > 0)) {
            if (!skipping && !lines.tooLong(++lineNumber, kMaxLineBytes)) {
                report(loaded);
                return loaded;
            }
            skipping = true;
            held = 0;
        } else {
            std::memmove(buffer.data(), next, std::size_t(held));
        }
        if (!reserved && lines.headerSeen() && !loaded.series.isEmpty()) {
            reserveFor(loaded.series, lines, readBytes, fileBytes);
            reserved = true;
        }
        if (progress && fileBytes > 0)
            progress(std::min(1.0, double(readBytes) / double(fileBytes)));
    }
    if (held > 0)
        lines.cutOff({buffer.data(), std::size_t(held)}, ++lineNumber);
    lines.finish();
    // Reserved a little too much, or grown by quarters: give the rest back.
    if (loaded.series.memoryBytes() > qsizetype(double(loaded.series.size()) * 16 * 1.05) + 4096)
        loaded.series.shrinkToFit();
    report(loaded);
    return loaded;
}

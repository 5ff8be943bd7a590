#pragma once
#include "power_series.h"
#include "run_marks.h"
#include "session_log.h"

#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <optional>

// What a session log's '#' lines say about its run.
struct SessionLogHeader {
    QString programVersion;
    qint64 startedUtcMs = 0; // 0: the file does not say
    MeterIdentity identity;  // as first said; later changes are among `comments`
    int wavelengthNm = 0;
    // Every comment line after the leading '#', in file order.
    QStringList comments;
    // The run was taken through a correction factor (the two extra columns).
    bool withFactor = false;
    double correctionFactor = 1.0;
};

// The first line of a file that is not a row of a session log, and why.
struct SessionLogProblem {
    qint64 lineNumber = 0; // 1-based
    QString reason;        // English, for the console and the message
};

// Why a row was left out. A row no meter can give is skipped like an unreadable one, so the
// chart and the statistics see sound rows only.
enum class SkipKind {
    Unreadable,      // wrong fields, not a number, too long, cut off
    PowerOutOfRange, // not finite or beyond kMaxPowerMw
    TimeOutOfRange,  // elapsed_s not finite, negative or beyond kMaxElapsedS
    TimeBackwards,   // earlier than the row before it by more than kBackwardsToleranceS
    TimeJumpsAhead,  // a lone row far ahead of the rows before and after it (a corrupted time)
};
inline constexpr std::size_t kSkipKindCount = 5;

// The largest power a row may hold, either sign. Meters of this kind measure up to tens of
// watts; a kilowatt leaves room for any head and correction factor while keeping the figures
// and the axis readable (a power of -1e308 mW would print 300 digits).
inline constexpr double kMaxPowerMw = 1e6;
// The longest run a row may belong to: about 30 years. More is a broken clock, and the time
// axis would show it as absurd figures.
inline constexpr double kMaxElapsedS = 1e9;
// A row may be this much earlier than the one before it (one step of the file's millisecond
// figures, or a tool's rounding when it wrote the file back); it is then taken as equal.
inline constexpr double kBackwardsToleranceS = 1e-3;

struct LoadedSession {
    QString path;
    SessionLogHeader header;
    PowerSeries series; // the good rows
    // The run's marks ("# mark:" lines, and the "# note:" lines of older files) at their place
    // on the rows' elapsed_s.
    RunMarks marks;
    // The first bad line; the good rows before and after it are loaded when the layout is a
    // session log's (a partial last line or a few bad rows), none when it is not.
    std::optional<SessionLogProblem> firstProblem;
    qint64 badRows = 0;
    // The bad rows by kind (index: SkipKind); they add up to badRows.
    std::array<qint64, kSkipKindCount> skipped{};
    // False when nothing could be shown: the file could not be read or has another layout.
    bool usable = false;
};

// Reads a session log (any size; run it off the window's thread). `cancel` is polled and stops
// the read early (then usable is false); `progress` gets 0..1 now and then.
[[nodiscard]] LoadedSession readSessionLog(const QString& path,
                                           const std::atomic_bool* cancel = nullptr,
                                           const std::function<void(double)>& progress = {});

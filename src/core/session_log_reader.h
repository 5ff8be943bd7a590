#pragma once
#include "power_series.h"
#include "session_log.h"

#include <QString>
#include <QStringList>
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

struct LoadedSession {
    QString path;
    SessionLogHeader header;
    PowerSeries series; // the good rows
    // The first bad line; the good rows before and after it are loaded when the layout is a
    // session log's (a partial last line or a few bad rows), none when it is not.
    std::optional<SessionLogProblem> firstProblem;
    qint64 badRows = 0;
    // False when nothing could be shown: the file could not be read or has another layout.
    bool usable = false;
};

// Reads a session log (any size; run it off the window's thread). `cancel` is polled and stops
// the read early (then usable is false); `progress` gets 0..1 now and then.
[[nodiscard]] LoadedSession readSessionLog(const QString& path,
                                           const std::atomic_bool* cancel = nullptr,
                                           const std::function<void(double)>& progress = {});

#include "session_log_reader.h"

LoadedSession readSessionLog(const QString& path, const std::atomic_bool* /*cancel*/,
                             const std::function<void(double)>& /*progress*/) {
    LoadedSession loaded;
    loaded.path = path;
    loaded.firstProblem = SessionLogProblem{0, QStringLiteral("session logs cannot be read yet")};
    return loaded;
}

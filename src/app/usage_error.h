#pragma once
#include <QString>

// An unusable command line: what was wrong, for the one line the program ends with. The option
// readers throw it; parseCommandLine turns it into its result, so nothing ends the process
// while the options are read.
struct UsageError {
    QString why;
};

[[noreturn]] inline void refuse(const QString& why) {
    throw UsageError{why};
}

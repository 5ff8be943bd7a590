#pragma once
#include "application.h"
#include "console_output.h"
#include "headless_run.h"

class QCoreApplication;

// Everything the command line chose.
struct ProgramOptions {
    Application::Options instrument;
    // --headless: no window; `headlessRun` says how it goes.
    bool headless = false;
    HeadlessOptions headlessRun;
    // --quiet, --verbose.
    ConsoleLevel console = ConsoleLevel::Normal;
};

// The command line of korva-laserpower (`--help` lists it). --help and --version print and end
// the program here, as does an option with an unusable value (with a line saying why, status
// exit_status::kUsage).
[[nodiscard]] ProgramOptions parseProgramOptions(const QCoreApplication& app);

// True when the command line asks for a headless run: main() must then make a QCoreApplication,
// which touches no display.
[[nodiscard]] bool wantsHeadless(int argc, char** argv);

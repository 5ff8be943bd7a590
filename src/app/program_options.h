#pragma once
#include "application.h"
#include "console_output.h"
#include "headless_run.h"

#include <QStringList>
#include <optional>

// Everything the command line chose.
struct ProgramOptions {
    Application::Options instrument;
    // --headless: no window; `headlessRun` says how it goes.
    bool headless = false;
    HeadlessOptions headlessRun;
    // --quiet, --verbose.
    ConsoleLevel console = ConsoleLevel::Normal;
};

// What a command line of korva-laserpower (`--help` lists it) asks for: a run with its options,
// a text to print (--help, --version), or nothing but the line saying why it is unusable.
struct CommandLine {
    enum class Outcome { Run, Print, Refused };
    Outcome outcome = Outcome::Run;
    ProgramOptions options;
    QString printed; // Print: the text for standard output; Refused: the line for the console
};

// Reads `arguments` (the program's name first), ending nothing: the caller decides.
[[nodiscard]] CommandLine parseCommandLine(const QStringList& arguments);
// Prints what a command line that asks for no run says, and gives the status to end with
// (0 after --help and --version, exit_status::kUsage when refused); nullopt for a run.
[[nodiscard]] std::optional<int> endForCommandLine(const CommandLine& commandLine);

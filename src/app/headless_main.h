#pragma once

struct ProgramOptions;

// The program with --headless, on the options its command line gave: a QCoreApplication (no
// display is touched), the one-program guard of the data directory, the instrument and the
// headless run. Returns the exit status.
int runHeadless(int argc, char** argv, const ProgramOptions& options);

// The names the settings and the data directory are found by; both kinds of run use them.
void describeProgram();

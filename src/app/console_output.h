#pragma once

// How much the program says on standard error.
enum class ConsoleLevel {
    Quiet,   // --quiet: warnings and errors only
    Normal,  // repeats of a line are summarised with their count
    Verbose, // --verbose: every line, the program's debug lines too
};

// Makes the program's console lines go through `level`'s rules (QT_LOGGING_RULES still wins).
void installConsole(ConsoleLevel level);
// Prints the summaries of the lines still held back (at the program's end).
void flushConsole();

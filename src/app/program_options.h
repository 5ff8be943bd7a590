#pragma once
#include "application.h"

class QApplication;

// The command line of korva-laserpower (`--help` lists it). --help and --version print and end
// the program here, as does an option with an unusable value (with a line saying why).
[[nodiscard]] Application::Options parseProgramOptions(const QApplication& app);

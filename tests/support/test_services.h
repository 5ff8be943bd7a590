#pragma once
// The screens' services from a test program (for the widget tests, which link src/ui).
#include "services.h"
#include "test_program.h"

[[nodiscard]] inline Services servicesOf(TestProgram& program) {
    return Services{*program.data,       *program.bleManager,      *program.commands,
                    *program.controls,   *program.figures,         program.store,
                    program.clock,       *program.passwordChecker, *program.sessionLog,
                    *program.liveSeries, program.apiSwitch,        program.mqttSwitch};
}

/*
 * Gathers the parts of a running ProgramOnFakes, together with the test's own file dialogs, into
 * the one bundle the screens take.
 */
#pragma once
// The screens' services from the program on fakes (for the widget tests, which link src/ui).
#include "fake_user_files.h"
#include "program_on_fakes.h"
#include "services.h"

// Call it again after a restart: the core's parts are then new objects, and a bundle made earlier
// refers to destroyed ones.
[[nodiscard]] inline Services servicesOf(ProgramOnFakes& program, UserFiles& files) {
    return Services{*program.data,
                    *program.bleManager,
                    *program.commands,
                    *program.controls,
                    *program.figures,
                    program.store,
                    program.clock,
                    *program.passwordChecker,
                    *program.sessionLog,
                    *program.liveSeries,
                    program.apiSwitch,
                    program.scpiSwitch,
                    program.mqttSwitch,
                    files,
                    &program.core->stabilityTest()};
}

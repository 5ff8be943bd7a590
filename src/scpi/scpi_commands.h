#pragma once
#include "scpi_session.h"

// The command tree: each header pattern with its handler, run on a session. The handlers call
// the program's controls and read its shared state; the session keeps only what SCPI gives
// each client (the error queue, the event status, the readings not fetched yet).
struct ScpiCommands {
    using Outcome = ScpiSession::Outcome;
    [[nodiscard]] static Outcome execute(ScpiSession& session, const scpi::Command& command);
    // SYST:AUTH, the one command a client may send before it is authorised.
    [[nodiscard]] static bool isAuthentication(const scpi::Command& command);
};

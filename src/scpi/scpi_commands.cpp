/*
 * Finds the handler for a parsed SCPI command and runs it on the client's session. A static table
 * pairs each header pattern and form (command or query) with a ScpiHandlers method; execute()
 * walks it in order, and the first entry that matches decides. Failures go through session.fail()
 * with an empty outcome, while a handler's own outcome is passed on unchanged. The check for the
 * authentication command stands apart from the table, so it can be asked without running anything.
 */
#include "scpi_commands.h"
#include "meter_scope.h"
#include "scpi_handlers.h"
#include "scpi_instrument.h"

namespace {
using Outcome = ScpiSession::Outcome;

// The pattern and `query` together pick the handler: "*OPC" and "*OPC?" are two entries with the
// same pattern.
struct Entry {
    scpi::HeaderPattern pattern;
    bool query;
    Outcome (ScpiHandlers::*handler)() const;
    // A derived channel answers it too (it has values, no settings and no link of its own).
    bool channelsToo;
};

const std::vector<Entry>& table() {
    using H = ScpiHandlers;
    // Filled on the first call and kept, so the patterns are built once and the returned reference
    // stays valid.
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> list;
        // A meter's command, and one a derived channel answers too.
        const auto add = [&list](const char* pattern, bool query, Outcome (H::*handler)() const) {
            list.push_back({scpi::HeaderPattern(pattern), query, handler, false});
        };
        const auto any = [&list](const char* pattern, bool query, Outcome (H::*handler)() const) {
            list.push_back({scpi::HeaderPattern(pattern), query, handler, true});
        };
        any("*IDN", true, &H::idn);
        // Added with `add`, so a client on a derived channel gets -221 instead of a reset.
        add("*RST", false, &H::reset);
        any("*CLS", false, &H::clearStatus);
        any("*OPC", true, &H::operationCompleteQuery);
        any("*OPC", false, &H::operationCompleteCommand);
        any("*WAI", false, &H::wait);
        any("*ESR", true, &H::eventStatus);
        any("*ESE", false, &H::setEventEnable);
        any("*ESE", true, &H::eventEnable);
        any("*STB", true, &H::statusByte);
        any("*TST", true, &H::selfTest);
        any("SYSTem:ERRor[:NEXT]", true, &H::nextError);
        any("SYSTem:ERRor:COUNt", true, &H::errorCount);
        any("SYSTem:VERSion", true, &H::version);
        any("SYSTem:AUTHenticate", false, &H::authenticate);
        any("STATus:OPERation[:EVENt]", true, &H::operationEvents);
        any("STATus:OPERation:CONDition", true, &H::operationCondition);
        any("STATus:PRESet", false, &H::preset);
        any("MEASure[:SCALar][:POWer][:DC]", true, &H::read);
        any("READ[:SCALar][:POWer][:DC]", true, &H::read);
        any("FETCh[:SCALar][:POWer][:DC]", true, &H::fetch);
        any("FETCh:ARRay[:POWer][:DC]", true, &H::fetchArray);
        any("TRACe[:DATA]", true, &H::fetchArray);
        add("CONFigure[:SCALar][:POWer][:DC]", false, &H::configure);
        // The query only reports, so a derived channel answers it, though it refuses the CONFigure
        // command above.
        any("CONFigure", true, &H::configuration);
        add("[SENSe:]WAVelength", false, &H::setWavelength);
        add("[SENSe:]WAVelength", true, &H::wavelength);
        add("[SENSe:]CORRection:WAVelength", false, &H::setWavelength);
        add("[SENSe:]CORRection:WAVelength", true, &H::wavelength);
        add("[SENSe:]POWer[:DC]:RANGe[:UPPer]", false, &H::setRange);
        add("[SENSe:]POWer[:DC]:RANGe[:UPPer]", true, &H::range);
        add("[SENSe:]POWer[:DC]:RANGe:AUTO", false, &H::setAutoRange);
        add("[SENSe:]POWer[:DC]:RANGe:AUTO", true, &H::autoRange);
        add("[SENSe:]CORRection[:FACTor]", false, &H::setFactor);
        add("[SENSe:]CORRection[:FACTor]", true, &H::factor);
        add("[SENSe:]AVERage:COUNt", false, &H::setAveraging);
        add("[SENSe:]AVERage:COUNt", true, &H::averaging);
        add("UNIT:POWer", false, &H::setUnit);
        add("UNIT:POWer", true, &H::unit);
        add("CALibration:ZERO[:IMMediate]", false, &H::zero);
        // The INSTrument entries must stay open to derived channels: selecting a meter is how a
        // client leaves one, as the -221 detail in execute() tells it.
        any("INSTrument[:SELect]", false, &H::selectByName);
        any("INSTrument[:SELect]", true, &H::selectedName);
        any("INSTrument:NSELect", false, &H::selectByNumber);
        any("INSTrument:NSELect", true, &H::selectedNumber);
        any("INSTrument:CATalog", true, &H::catalog);
        any("INSTrument:CATalog:FULL", true, &H::fullCatalog);
        return list;
    }();
    return entries;
}
} // namespace

ScpiCommands::Outcome ScpiCommands::execute(ScpiSession& session, const scpi::Command& command) {
    // SCPI speaks for the client's meter, whichever meter the window shows (a derived channel
    // reads no display values: the first meter's stand in).
    MeterDisplay* display = session.current().display();
    // A named object, not a temporary: it lives until execute() returns and so spans the handler's
    // run.
    const MeterScope scope(display ? *display : Global::firstMeter());
    for (const Entry& entry : table()) {
        // The form is compared before the header, so "*IDN" without its question mark matches no
        // entry and ends as -113.
        if (entry.query != command.query)
            continue;
        switch (entry.pattern.match(command)) {
        case scpi::HeaderPattern::Match::No:
            continue;
        case scpi::HeaderPattern::Match::BadSuffix:
            // A bad suffix ends the search; going on would add a second error, -113, for a header
            // that is known.
            session.fail(scpi_error::HeaderSuffixOutOfRange, QString::fromLatin1(command.header));
            return {};
        case scpi::HeaderPattern::Match::Yes:
            // Tested only after a match, so a derived channel reports -221 for a meter's setting
            // but -113 for an unknown header.
            if (session.current().isDerived() && !entry.channelsToo) {
                session.fail(scpi_error::SettingsConflict,
                             QStringLiteral("a derived channel has no such setting; INST:SEL "
                                            "METERn first"));
                return {};
            }
            // The ScpiHandlers object only refers to the session and the command and is gone after
            // this statement; what must outlast the call belongs in the session.
            return (ScpiHandlers{session, command}.*entry.handler)();
        }
    }
    session.fail(scpi_error::UndefinedHeader, QString::fromLatin1(command.header));
    return {};
}

// Uses the same pattern as the table's entry, and the two must change together. The query form and
// a header with a bad suffix both give false.
bool ScpiCommands::isAuthentication(const scpi::Command& command) {
    static const scpi::HeaderPattern kAuthentication("SYSTem:AUTHenticate");
    return !command.query && kAuthentication.match(command) == scpi::HeaderPattern::Match::Yes;
}

#include "scpi_commands.h"
#include "meter_scope.h"
#include "scpi_handlers.h"
#include "scpi_instrument.h"

namespace {
using Outcome = ScpiSession::Outcome;

struct Entry {
    scpi::HeaderPattern pattern;
    bool query;
    Outcome (ScpiHandlers::*handler)() const;
};

const std::vector<Entry>& table() {
    using H = ScpiHandlers;
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> list;
        const auto add = [&list](const char* pattern, bool query, Outcome (H::*handler)() const) {
            list.push_back({scpi::HeaderPattern(pattern), query, handler});
        };
        add("*IDN", true, &H::idn);
        add("*RST", false, &H::reset);
        add("*CLS", false, &H::clearStatus);
        add("*OPC", true, &H::operationCompleteQuery);
        add("*OPC", false, &H::operationCompleteCommand);
        add("*WAI", false, &H::wait);
        add("*ESR", true, &H::eventStatus);
        add("*ESE", false, &H::setEventEnable);
        add("*ESE", true, &H::eventEnable);
        add("*STB", true, &H::statusByte);
        add("*TST", true, &H::selfTest);
        add("SYSTem:ERRor[:NEXT]", true, &H::nextError);
        add("SYSTem:ERRor:COUNt", true, &H::errorCount);
        add("SYSTem:VERSion", true, &H::version);
        add("SYSTem:AUTHenticate", false, &H::authenticate);
        add("STATus:OPERation[:EVENt]", true, &H::operationEvents);
        add("STATus:OPERation:CONDition", true, &H::operationCondition);
        add("STATus:PRESet", false, &H::preset);
        add("MEASure[:SCALar][:POWer][:DC]", true, &H::read);
        add("READ[:SCALar][:POWer][:DC]", true, &H::read);
        add("FETCh[:SCALar][:POWer][:DC]", true, &H::fetch);
        add("FETCh:ARRay[:POWer][:DC]", true, &H::fetchArray);
        add("TRACe[:DATA]", true, &H::fetchArray);
        add("CONFigure[:SCALar][:POWer][:DC]", false, &H::configure);
        add("CONFigure", true, &H::configuration);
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
        add("INSTrument[:SELect]", false, &H::selectByName);
        add("INSTrument[:SELect]", true, &H::selectedName);
        add("INSTrument:NSELect", false, &H::selectByNumber);
        add("INSTrument:NSELect", true, &H::selectedNumber);
        add("INSTrument:CATalog", true, &H::catalog);
        add("INSTrument:CATalog:FULL", true, &H::fullCatalog);
        return list;
    }();
    return entries;
}
} // namespace

ScpiCommands::Outcome ScpiCommands::execute(ScpiSession& session, const scpi::Command& command) {
    // SCPI speaks for the client's meter, whichever meter the window shows.
    const MeterScope scope(session.current().display());
    for (const Entry& entry : table()) {
        if (entry.query != command.query)
            continue;
        switch (entry.pattern.match(command)) {
        case scpi::HeaderPattern::Match::No:
            continue;
        case scpi::HeaderPattern::Match::BadSuffix:
            session.fail(scpi_error::HeaderSuffixOutOfRange, QString::fromLatin1(command.header));
            return {};
        case scpi::HeaderPattern::Match::Yes:
            return (ScpiHandlers{session, command}.*entry.handler)();
        }
    }
    session.fail(scpi_error::UndefinedHeader, QString::fromLatin1(command.header));
    return {};
}

bool ScpiCommands::isAuthentication(const scpi::Command& command) {
    static const scpi::HeaderPattern kAuthentication("SYSTem:AUTHenticate");
    return !command.query && kAuthentication.match(command) == scpi::HeaderPattern::Match::Yes;
}

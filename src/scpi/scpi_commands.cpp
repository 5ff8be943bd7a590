#include "scpi_commands.h"
#include "api_token.h"
#include "controls.h"
#include "data_process.h"
#include "readout_units.h"
#include "scpi_instrument.h"

#include <cmath>

namespace {
using scpi::Command;
using scpi::Numeric;
using Outcome = ScpiSession::Outcome;

struct Limits {
    double minimum;
    double maximum;
    double fallback; // DEFault
};

// The wavelength the program assumes until the meter reports its own.
constexpr int kDefaultWavelengthNm = 450;
const Limits kWavelength{Controls::kFirstWavelengthNm, Controls::kLastWavelengthNm,
                         kDefaultWavelengthNm};
const Limits kRange{0, Controls::kAutomaticRange, Controls::kAutomaticRange};
const Limits kFactor{readout::kMinFactor, readout::kMaxFactor, 1.0};
const Limits kAveraging{1, AveragingWindow::kMaxCount, 1};

const QString kNotConnected = QStringLiteral("meter not connected");

QByteArray number(double value) {
    return QByteArray::number(value, 'g', 10);
}
} // namespace

// The handlers, with the session's private state at hand.
struct ScpiHandlers {
    ScpiSession& s;
    const Command& c;

    [[nodiscard]] ScpiInstrument& instrument() const { return s.m_instrument; }
    [[nodiscard]] Controls& controls() const { return s.m_instrument.controls(); }
    [[nodiscard]] Data& data() const { return s.m_instrument.data(); }

    Outcome failed(int code, const QString& detail = {}) const {
        s.fail(code, detail);
        return {};
    }
    // A measurement query is always answered: with "not a number" when it has no value.
    Outcome noValue(int code, const QString& detail) const {
        s.fail(code, detail);
        return {QByteArrayLiteral("9.91E+37")};
    }
    [[nodiscard]] bool noParameters() const {
        if (c.parameters.isEmpty())
            return true;
        s.fail(scpi_error::ParameterNotAllowed);
        return false;
    }
    [[nodiscard]] const scpi::Parameter* oneParameter() const {
        if (c.parameters.isEmpty()) {
            s.fail(scpi_error::MissingParameter);
            return nullptr;
        }
        if (c.parameters.size() > 1) {
            s.fail(scpi_error::ParameterNotAllowed);
            return nullptr;
        }
        return &c.parameters.front();
    }
    // The value of the one numeric parameter within `limits`; `scale` turns a unit suffix into
    // the factor to the command's own unit (0: not a unit of it).
    [[nodiscard]] std::optional<double> value(const Limits& limits,
                                              double (*scale)(const QByteArray&) = nullptr) const {
        const scpi::Parameter* parameter = oneParameter();
        if (!parameter)
            return std::nullopt;
        const std::optional<Numeric> given = scpi::numeric(*parameter);
        if (!given) {
            s.fail(scpi_error::DataTypeError, QStringLiteral("a number is needed"));
            return std::nullopt;
        }
        switch (given->kind) {
        case Numeric::Kind::Minimum:
            return limits.minimum;
        case Numeric::Kind::Maximum:
            return limits.maximum;
        case Numeric::Kind::Default:
            return limits.fallback;
        case Numeric::Kind::Value:
            break;
        }
        double factor = 1.0;
        if (!given->suffix.isEmpty()) {
            factor = scale ? scale(given->suffix) : 0.0;
            if (factor == 0.0) {
                s.fail(scpi_error::InvalidSuffix, QString::fromLatin1(given->suffix));
                return std::nullopt;
            }
        }
        const double result = given->value * factor;
        if (!std::isfinite(result) || result < limits.minimum || result > limits.maximum) {
            s.fail(scpi_error::DataOutOfRange,
                   QStringLiteral("%1 to %2").arg(limits.minimum).arg(limits.maximum));
            return std::nullopt;
        }
        return result;
    }
    // A query's MIN/MAX/DEF, or nullopt (with -108 for another parameter) when it has one.
    [[nodiscard]] std::optional<Outcome> limitQuery(const Limits& limits) const {
        if (c.parameters.isEmpty())
            return std::nullopt;
        const std::optional<Numeric> given = scpi::numeric(c.parameters.front());
        if (c.parameters.size() > 1 || !given || given->kind == Numeric::Kind::Value)
            return failed(scpi_error::ParameterNotAllowed);
        const double answer = given->kind == Numeric::Kind::Minimum   ? limits.minimum
                              : given->kind == Numeric::Kind::Maximum ? limits.maximum
                                                                      : limits.fallback;
        return Outcome{number(answer)};
    }
    [[nodiscard]] bool linked() const {
        if (ScpiInstrument::connected())
            return true;
        s.fail(scpi_error::HardwareError, kNotConnected);
        return false;
    }
    // A query of what the meter reports waits until it confirmed this client's settings.
    [[nodiscard]] bool waitsForConfirmation() const {
        if (s.settingsConfirmed())
            return false;
        s.startWait(ScpiSession::WaitFor::Confirmation, c);
        return true;
    }
    Outcome waiting() const { return Outcome{std::nullopt, true}; }
    Outcome controlled(const Controls::Result& result, const QString& outOfRange) const {
        switch (result.outcome) {
        case Controls::Outcome::NotConnected:
            return failed(scpi_error::HardwareError, kNotConnected);
        case Controls::Outcome::OutOfRange:
            return failed(scpi_error::DataOutOfRange, outOfRange);
        case Controls::Outcome::Done:
            break;
        }
        return {};
    }

    // --- Common commands
    Outcome idn() const { return noParameters() ? Outcome{instrument().identity()} : Outcome{}; }
    Outcome reset() const {
        if (!noParameters())
            return {};
        controls().setReadoutUnit(ReadoutUnit::Watt);
        controls().setCorrectionFactor(kFactor.fallback);
        controls().setAveraging(AveragingWindow::off());
        return {};
    }
    Outcome clearStatus() const {
        if (!noParameters())
            return {};
        s.m_errors.clear();
        s.m_eventStatus = 0;
        s.m_operationEvents = 0;
        return {};
    }
    Outcome operationComplete(bool query) const {
        if (!noParameters())
            return {};
        if (waitsForConfirmation())
            return waiting();
        if (query)
            return {QByteArrayLiteral("1")};
        s.m_eventStatus |= scpi_event::kOperationComplete;
        return {};
    }
    Outcome operationCompleteQuery() const { return operationComplete(true); }
    Outcome operationCompleteCommand() const { return operationComplete(false); }
    Outcome wait() const {
        if (!noParameters())
            return {};
        return waitsForConfirmation() ? waiting() : Outcome{};
    }
    Outcome eventStatus() const {
        if (!noParameters())
            return {};
        const int status = s.m_eventStatus;
        s.m_eventStatus = 0;
        return {QByteArray::number(status)};
    }
    Outcome setEventEnable() const {
        if (const std::optional<double> mask = value({0, 255, 0}))
            s.m_eventEnable = int(std::lround(*mask));
        return {};
    }
    Outcome eventEnable() const {
        return noParameters() ? Outcome{QByteArray::number(s.m_eventEnable)} : Outcome{};
    }
    Outcome statusByte() const {
        if (!noParameters())
            return {};
        int status = 0;
        if (!s.m_errors.isEmpty())
            status |= 1 << 2;
        if ((s.m_eventStatus & s.m_eventEnable) != 0)
            status |= 1 << 5;
        return {QByteArray::number(status)};
    }
    Outcome selfTest() const { return noParameters() ? Outcome{"0"} : Outcome{}; }

    // --- SYSTem and STATus
    Outcome nextError() const { return noParameters() ? Outcome{s.m_errors.pop()} : Outcome{}; }
    Outcome errorCount() const {
        return noParameters() ? Outcome{QByteArray::number(qulonglong(s.m_errors.size()))}
                              : Outcome{};
    }
    Outcome version() const { return noParameters() ? Outcome{"1999.0"} : Outcome{}; }
    Outcome authenticate() const {
        const scpi::Parameter* token = oneParameter();
        if (!token)
            return {};
        if (!token->quoted)
            return failed(scpi_error::DataTypeError, QStringLiteral("the token is a string"));
        if (s.m_tokenHash.isEmpty() ||
            api_token::equalInConstantTime(api_token::hash(QString::fromUtf8(token->text)),
                                           s.m_tokenHash)) {
            s.m_authorised = true;
            return {};
        }
        s.m_authorised = false;
        s.fail(scpi_error::CommandProtected, QStringLiteral("wrong token"));
        if (++s.m_authFailures >= ScpiSession::kMaxAuthFailures)
            emit s.closeRequested();
        return {};
    }
    Outcome operationEvents() const {
        if (!noParameters())
            return {};
        const int events = s.m_operationEvents | instrument().operationCondition();
        s.m_operationEvents = 0;
        return {QByteArray::number(events)};
    }
    Outcome operationCondition() const {
        return noParameters() ? Outcome{QByteArray::number(instrument().operationCondition())}
                              : Outcome{};
    }
    Outcome preset() const {
        if (noParameters())
            s.m_operationEvents = 0;
        return {};
    }

    // --- Measurement
    Outcome read() const {
        if (!noParameters())
            return {};
        if (!ScpiInstrument::connected())
            return noValue(scpi_error::HardwareError, kNotConnected);
        s.startWait(ScpiSession::WaitFor::Reading, c);
        return waiting();
    }
    Outcome fetch() const {
        if (!noParameters())
            return {};
        if (!ScpiInstrument::connected())
            return noValue(scpi_error::HardwareError, kNotConnected);
        const std::optional<Reading>& latest = instrument().latest();
        if (!latest)
            return noValue(scpi_error::DataStale, QStringLiteral("no reading yet"));
        return {
            s.power(latest->overRange ? std::numeric_limits<double>::infinity() : latest->powerMw)};
    }
    Outcome fetchArray() const {
        if (!noParameters())
            return {};
        if (s.m_droppedUnfetched > 0) {
            s.fail(scpi_error::TooMuchData,
                   QStringLiteral("%1 readings dropped; at most %2 are kept between fetches")
                       .arg(s.m_droppedUnfetched)
                       .arg(ScpiSession::kMaxUnfetched));
            s.m_droppedUnfetched = 0;
        }
        QByteArray values;
        values.reserve(qsizetype(s.m_unfetched.size()) * 14);
        for (const double milliwatts : s.m_unfetched) {
            if (!values.isEmpty())
                values += ',';
            values += s.power(milliwatts);
        }
        s.m_unfetched.clear();
        return {values};
    }
    Outcome configure() const {
        for (const scpi::Parameter& parameter : c.parameters) {
            const std::optional<Numeric> given = scpi::numeric(parameter);
            if (!given || given->kind != Numeric::Kind::Default)
                return failed(scpi_error::ParameterNotAllowed,
                              QStringLiteral("power takes DEF only"));
        }
        return {};
    }
    Outcome configuration() const { return noParameters() ? Outcome{"\"POW\""} : Outcome{}; }

    // --- SENSe
    Outcome setWavelength() const {
        const std::optional<double> nm = value(kWavelength, [](const QByteArray& suffix) {
            return suffix == "NM" ? 1.0 : suffix == "UM" ? 1e3 : suffix == "M" ? 1e9 : 0.0;
        });
        if (!nm || !linked())
            return {};
        const int nanometres = int(std::lround(*nm));
        const Outcome outcome = controlled(controls().setWavelength(nanometres), {});
        if (ScpiInstrument::connected() && nanometres != ScpiInstrument::wavelengthNm())
            s.m_expectedWavelength = nanometres;
        return outcome;
    }
    Outcome wavelength() const {
        if (auto limit = limitQuery(kWavelength))
            return *limit;
        if (!c.parameters.isEmpty())
            return {};
        if (!ScpiInstrument::connected())
            return noValue(scpi_error::HardwareError, kNotConnected);
        if (waitsForConfirmation())
            return waiting();
        return {QByteArray::number(ScpiInstrument::wavelengthNm())};
    }
    Outcome applyRange(int range) const {
        const Outcome outcome = controlled(controls().setRange(range), {});
        const QString code = QString::number(range);
        if (ScpiInstrument::connected() && code != data().rangeCode)
            s.m_expectedRange = code;
        return outcome;
    }
    Outcome setRange() const {
        const std::optional<double> range = value(kRange);
        if (!range)
            return {};
        if (std::floor(*range) != *range)
            return failed(scpi_error::IllegalParameterValue,
                          QStringLiteral("0, 1, 2 or 3 (automatic)"));
        return linked() ? applyRange(int(*range)) : Outcome{};
    }
    // What the meter reports of its range ("0".."3"), once it confirmed this client's settings.
    [[nodiscard]] std::optional<Outcome> rangeUnknown() const {
        if (!ScpiInstrument::connected())
            return noValue(scpi_error::HardwareError, kNotConnected);
        if (waitsForConfirmation())
            return waiting();
        if (data().rangeCode.isEmpty())
            return noValue(scpi_error::DataStale,
                           QStringLiteral("the meter has not said its range"));
        return std::nullopt;
    }
    Outcome range() const {
        if (auto limit = limitQuery(kRange))
            return *limit;
        if (!c.parameters.isEmpty())
            return {};
        if (auto unknown = rangeUnknown())
            return *unknown;
        return {data().rangeCode.toLatin1()};
    }
    Outcome setAutoRange() const {
        const scpi::Parameter* parameter = oneParameter();
        if (!parameter)
            return {};
        const std::optional<bool> on = scpi::boolean(*parameter);
        if (!on)
            return failed(scpi_error::DataTypeError, QStringLiteral("ON, OFF, 1 or 0"));
        if (!linked())
            return {};
        const bool automatic = data().rangeCode == QString::number(Controls::kAutomaticRange);
        if (*on)
            return applyRange(Controls::kAutomaticRange);
        // Leaving automatic ranging, the meter goes to its highest range: safe for any beam.
        return automatic || data().rangeCode.isEmpty() ? applyRange(Controls::kAutomaticRange - 1)
                                                       : Outcome{};
    }
    Outcome autoRange() const {
        if (!noParameters())
            return {};
        if (auto unknown = rangeUnknown())
            return *unknown;
        return {data().rangeCode == QString::number(Controls::kAutomaticRange) ? "1" : "0"};
    }
    Outcome setFactor() const {
        const std::optional<double> factor = value(kFactor);
        if (factor && !controls().setCorrectionFactor(*factor))
            return failed(scpi_error::DataOutOfRange);
        return {};
    }
    Outcome factor() const {
        if (auto limit = limitQuery(kFactor))
            return *limit;
        return c.parameters.isEmpty() ? Outcome{number(data().readout().factor)} : Outcome{};
    }
    Outcome setAveraging() const {
        // 0 and 1 are both "every reading as it comes".
        const std::optional<double> count = value({0, kAveraging.maximum, kAveraging.fallback});
        if (!count)
            return {};
        if (std::floor(*count) != *count)
            return failed(scpi_error::IllegalParameterValue, QStringLiteral("a whole count"));
        const int readings = int(*count);
        return controlled(controls().setAveraging(readings <= 1
                                                      ? AveragingWindow::off()
                                                      : AveragingWindow::lastReadings(readings)),
                          {});
    }
    Outcome averaging() const {
        if (auto limit = limitQuery(kAveraging))
            return *limit;
        if (!c.parameters.isEmpty())
            return {};
        const AveragingWindow& window = controls().averaging();
        return {QByteArray::number(window.kind == AveragingWindow::Kind::Count ? window.count : 1)};
    }
    Outcome setUnit() const {
        const scpi::Parameter* parameter = oneParameter();
        if (!parameter)
            return {};
        const QByteArray unit = parameter->text.toUpper();
        if (parameter->quoted || (unit != "W" && unit != "WATT" && unit != "DBM"))
            return failed(scpi_error::IllegalParameterValue, QStringLiteral("W or DBM"));
        controls().setReadoutUnit(unit == "DBM" ? ReadoutUnit::Dbm : ReadoutUnit::Watt);
        return {};
    }
    Outcome unit() const {
        if (!noParameters())
            return {};
        return {data().readout().unit == ReadoutUnit::Dbm ? "DBM" : "W"};
    }
    Outcome zero() const {
        if (!noParameters() || !linked())
            return {};
        return controlled(controls().zero(), {});
    }
};

namespace {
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
        return list;
    }();
    return entries;
}
} // namespace

Outcome ScpiCommands::execute(ScpiSession& session, const Command& command) {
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

bool ScpiCommands::isAuthentication(const Command& command) {
    static const scpi::HeaderPattern kAuthentication("SYSTem:AUTHenticate");
    return !command.query && kAuthentication.match(command) == scpi::HeaderPattern::Match::Yes;
}

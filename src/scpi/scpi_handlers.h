#pragma once
#include "controls.h"
#include "readout_units.h"
#include "scpi_instrument.h"
#include "scpi_instruments.h"
#include "scpi_session.h"

#include <QString>
#include <cmath>

class Data;

// The limits of the numeric settings, with their defaults (DEF).
namespace scpi_limits {
struct Limits {
    double minimum;
    double maximum;
    double fallback;
};
inline constexpr Limits kWavelength{Controls::kFirstWavelengthNm, Controls::kLastWavelengthNm,
                                    Controls::kDefaultWavelengthNm};
inline constexpr Limits kRange{0, Controls::kAutomaticRange, Controls::kAutomaticRange};
inline constexpr Limits kFactor{readout::kMinFactor, readout::kMaxFactor, 1.0};
inline constexpr Limits kAveraging{1, AveragingWindow::kMaxCount, 1};
// A number as SCPI replies it (NR1, NR2 or NR3, ten significant digits).
[[nodiscard]] inline QByteArray number(double value) {
    return QByteArray::number(value, 'g', 10);
}
// The detail of -240 without a link.
inline const QString kNotConnected = QStringLiteral("meter not connected");
} // namespace scpi_limits

// The handlers of one command on one session, with the session's private state at hand: the
// parameter checks shared by all, then the handlers (scpi_status_commands.cpp: common, SYSTem
// and STATus; scpi_measure_commands.cpp: measurement, SENSe, UNIT and CALibration).
struct ScpiHandlers {
    using Outcome = ScpiSession::Outcome;
    using Limits = scpi_limits::Limits;

    ScpiSession& s;
    const scpi::Command& c;

    [[nodiscard]] ScpiInstrument& instrument() const { return s.current(); }
    [[nodiscard]] Controls& controls() const { return s.current().controls(); }
    [[nodiscard]] Data& data() const { return s.current().data(); }

    Outcome failed(int code, const QString& detail = {}) const {
        s.fail(code, detail);
        return {};
    }
    // A measurement query is always answered: with "not a number" when it has no value.
    Outcome noValue(int code, const QString& detail) const {
        s.fail(code, detail);
        return {QByteArray(ScpiSession::kNotANumber)};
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
        const std::optional<scpi::Numeric> given = scpi::numeric(*parameter);
        if (!given) {
            s.fail(scpi_error::DataTypeError, QStringLiteral("a number is needed"));
            return std::nullopt;
        }
        switch (given->kind) {
        case scpi::Numeric::Kind::Minimum:
            return limits.minimum;
        case scpi::Numeric::Kind::Maximum:
            return limits.maximum;
        case scpi::Numeric::Kind::Default:
            return limits.fallback;
        case scpi::Numeric::Kind::Value:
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
        const std::optional<scpi::Numeric> given = scpi::numeric(c.parameters.front());
        if (c.parameters.size() > 1 || !given || given->kind == scpi::Numeric::Kind::Value)
            return failed(scpi_error::ParameterNotAllowed);
        const double answer = given->kind == scpi::Numeric::Kind::Minimum   ? limits.minimum
                              : given->kind == scpi::Numeric::Kind::Maximum ? limits.maximum
                                                                            : limits.fallback;
        return Outcome{scpi_limits::number(answer)};
    }
    [[nodiscard]] bool linked() const {
        if (instrument().connected())
            return true;
        s.fail(scpi_error::HardwareError, scpi_limits::kNotConnected);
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
            return failed(scpi_error::HardwareError, scpi_limits::kNotConnected);
        case Controls::Outcome::OutOfRange:
            return failed(scpi_error::DataOutOfRange, outOfRange);
        case Controls::Outcome::Done:
            break;
        }
        return {};
    }

    // --- Common commands
    Outcome idn() const;
    Outcome reset() const;
    Outcome clearStatus() const;
    Outcome operationComplete(bool query) const;
    Outcome operationCompleteQuery() const;
    Outcome operationCompleteCommand() const;
    Outcome wait() const;
    Outcome eventStatus() const;
    Outcome setEventEnable() const;
    Outcome eventEnable() const;
    Outcome statusByte() const;
    Outcome selfTest() const;
    // --- SYSTem and STATus
    Outcome nextError() const;
    Outcome errorCount() const;
    Outcome version() const;
    Outcome authenticate() const;
    Outcome operationEvents() const;
    Outcome operationCondition() const;
    Outcome preset() const;

    // --- Measurement
    Outcome read() const;
    Outcome fetch() const;
    Outcome fetchArray() const;
    Outcome configure() const;
    Outcome configuration() const;
    // --- SENSe
    Outcome setWavelength() const;
    Outcome wavelength() const;
    Outcome applyRange(int range) const;
    Outcome setRange() const;
    // What the meter reports of its range ("0".."3"), once it confirmed this client's settings.
    [[nodiscard]] std::optional<Outcome> rangeUnknown() const;
    Outcome range() const;
    Outcome setAutoRange() const;
    Outcome autoRange() const;
    Outcome setFactor() const;
    Outcome factor() const;
    Outcome setAveraging() const;
    Outcome averaging() const;
    Outcome setUnit() const;
    Outcome unit() const;
    Outcome zero() const;
    // --- INSTrument (scpi_instrument_commands.cpp): which meter the client talks to
    [[nodiscard]] int selectedIndex() const;
    Outcome selectByName() const;
    Outcome selectedName() const;
    Outcome selectByNumber() const;
    Outcome selectedNumber() const;
    Outcome catalog() const;
    Outcome fullCatalog() const;
};

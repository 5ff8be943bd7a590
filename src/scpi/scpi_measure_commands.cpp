/*
 * Carries out the measuring and meter-setting commands of a session. Handlers check their
 * parameters first, then the link where the meter is needed, and change settings through the
 * controls. Setting the wavelength or range also notes the expected value in the session, and the
 * matching queries wait while waitsForConfirmation() holds. Readings come from the instrument's
 * latest value or from the session's buffer of unfetched ones.
 */
#include "data_process.h"
#include "scpi_handlers.h"
#include "scpi_instrument.h"

namespace {
using scpi::Numeric;
using namespace scpi_limits;
using Outcome = ScpiSession::Outcome;
} // namespace

Outcome ScpiHandlers::read() const {
    if (!noParameters())
        return {};
    if (!instrument().connected())
        return noValue(scpi_error::HardwareError, kNotConnected);
    // Unlike fetch(), this does not answer from latest(): it starts a wait for a reading and
    // returns a waiting outcome.
    s.startWait(ScpiSession::WaitFor::Reading, c);
    return waiting();
}

Outcome ScpiHandlers::fetch() const {
    if (!noParameters())
        return {};
    if (!instrument().connected())
        return noValue(scpi_error::HardwareError, kNotConnected);
    const std::optional<Reading>& latest = instrument().latest();
    // Being connected is not enough: the link can be up before any reading has come in.
    if (!latest)
        return noValue(scpi_error::DataStale, QStringLiteral("no reading yet"));
    // An over-range reading is sent as infinity, so its powerMw never passes for a measured value.
    return {s.power(latest->overRange ? std::numeric_limits<double>::infinity() : latest->powerMw)};
}

Outcome ScpiHandlers::fetchArray() const {
    if (!noParameters())
        return {};
    // Dropped readings are reported once and the count is cleared; the readings still kept are
    // returned all the same.
    if (s.m_droppedUnfetched > 0) {
        s.fail(scpi_error::TooMuchData,
               QStringLiteral("%1 readings dropped; at most %2 are kept between fetches")
                   .arg(s.m_droppedUnfetched)
                   .arg(ScpiSession::kMaxUnfetched));
        s.m_droppedUnfetched = 0;
    }
    QByteArray values;
    // Room for 14 bytes a value, only to save reallocations; longer values still fit.
    values.reserve(qsizetype(s.m_unfetched.size()) * 14);
    for (const double milliwatts : s.m_unfetched) {
        if (!values.isEmpty())
            values += ',';
        values += s.power(milliwatts);
    }
    // Emptied so that the next fetch gives only newer readings; with none kept, the answer is an
    // empty text.
    s.m_unfetched.clear();
    return {values};
}

Outcome ScpiHandlers::configure() const {
    // The loop only rejects: no parameters, or DEF alone, pass and change no setting.
    for (const scpi::Parameter& parameter : c.parameters) {
        const std::optional<Numeric> given = scpi::numeric(parameter);
        if (!given || given->kind != Numeric::Kind::Default)
            return failed(scpi_error::ParameterNotAllowed, QStringLiteral("power takes DEF only"));
    }
    return {};
}

Outcome ScpiHandlers::configuration() const {
    return noParameters() ? Outcome{"\"POW\""} : Outcome{};
}

Outcome ScpiHandlers::setWavelength() const {
    // The factors turn a suffix into nanometres: 1.55 UM is 1.55 * 1000 = 1550. An unlisted suffix
    // gives 0.0.
    const std::optional<double> nm = value(kWavelength, [](const QByteArray& suffix) {
        return suffix == "NM" ? 1.0 : suffix == "UM" ? 1e3 : suffix == "M" ? 1e9 : 0.0;
    });
    if (!nm || !linked())
        return {};
    // A fraction is rounded to the nearest nanometre: 1549.6 is set as 1550.
    const int nanometres = int(std::lround(*nm));
    const Outcome outcome = controlled(controls().setWavelength(nanometres), {});
    // Tested after the call: a value is expected only if the meter's last report differs from it,
    // since otherwise there is no change to wait for.
    if (instrument().connected() && nanometres != instrument().wavelengthNm())
        s.m_expectedWavelength = nanometres;
    return outcome;
}

Outcome ScpiHandlers::wavelength() const {
    // Limits are answered before the link is checked, so they can be asked without a connected
    // meter.
    if (auto limit = limitQuery(kWavelength))
        return *limit;
    if (!c.parameters.isEmpty())
        return {};
    if (!instrument().connected())
        return noValue(scpi_error::HardwareError, kNotConnected);
    // Until the change is confirmed the display can still hold the old wavelength, so the query
    // waits rather than return it.
    if (waitsForConfirmation())
        return waiting();
    return {QByteArray::number(instrument().wavelengthNm())};
}

Outcome ScpiHandlers::applyRange(int range) const {
    const Outcome outcome = controlled(controls().setRange(range), {});
    const QString code = QString::number(range);
    // The same rule as for the wavelength, but compared as text because rangeCode is a string.
    if (instrument().connected() && code != data().rangeCode)
        s.m_expectedRange = code;
    return outcome;
}

Outcome ScpiHandlers::setRange() const {
    const std::optional<double> range = value(kRange);
    if (!range)
        return {};
    // A fraction is refused here, not rounded as a wavelength is: 1.5 is an error.
    if (std::floor(*range) != *range)
        return failed(scpi_error::IllegalParameterValue,
                      QStringLiteral("0, 1, 2 or 3 (automatic)"));
    return linked() ? applyRange(int(*range)) : Outcome{};
}

// The checks that range() and autoRange() share: gives the outcome to send when no range can be
// told, or nullopt when rangeCode can be used. The wait is tested before the empty code, so a
// change under way is waited for and not reported as stale.
std::optional<Outcome> ScpiHandlers::rangeUnknown() const {
    if (!instrument().connected())
        return noValue(scpi_error::HardwareError, kNotConnected);
    if (waitsForConfirmation())
        return waiting();
    if (data().rangeCode.isEmpty())
        return noValue(scpi_error::DataStale, QStringLiteral("the meter has not said its range"));
    return std::nullopt;
}

Outcome ScpiHandlers::range() const {
    if (auto limit = limitQuery(kRange))
        return *limit;
    if (!c.parameters.isEmpty())
        return {};
    if (auto unknown = rangeUnknown())
        return *unknown;
    return {data().rangeCode.toLatin1()};
}

Outcome ScpiHandlers::setAutoRange() const {
    const scpi::Parameter* parameter = oneParameter();
    if (!parameter)
        return {};
    const std::optional<bool> on = scpi::boolean(*parameter);
    if (!on)
        return failed(scpi_error::DataTypeError, QStringLiteral("ON, OFF, 1 or 0"));
    if (!linked())
        return {};
    // Matters for OFF only: a fixed range is left as it is, while automatic (3) or a range not yet
    // known leads to 3 - 1 = 2.
    const bool automatic = data().rangeCode == QString::number(Controls::kAutomaticRange);
    if (*on)
        return applyRange(Controls::kAutomaticRange);
    // Leaving automatic ranging, the meter goes to its highest range: safe for any beam.
    return automatic || data().rangeCode.isEmpty() ? applyRange(Controls::kAutomaticRange - 1)
                                                   : Outcome{};
}

Outcome ScpiHandlers::autoRange() const {
    if (!noParameters())
        return {};
    if (auto unknown = rangeUnknown())
        return *unknown;
    return {data().rangeCode == QString::number(Controls::kAutomaticRange) ? "1" : "0"};
}

Outcome ScpiHandlers::setFactor() const {
    const std::optional<double> factor = value(kFactor);
    // The factor is set without asking for a link, unlike wavelength and range; a refusal by the
    // controls is reported as out of range.
    if (factor && !controls().setCorrectionFactor(*factor))
        return failed(scpi_error::DataOutOfRange);
    return {};
}

Outcome ScpiHandlers::factor() const {
    if (auto limit = limitQuery(kFactor))
        return *limit;
    return c.parameters.isEmpty() ? Outcome{number(data().readout().factor)} : Outcome{};
}

Outcome ScpiHandlers::setAveraging() const {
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

Outcome ScpiHandlers::averaging() const {
    if (auto limit = limitQuery(kAveraging))
        return *limit;
    if (!c.parameters.isEmpty())
        return {};
    const AveragingWindow& window = controls().averaging();
    // A window of any kind other than Count reads back as 1, the same answer as for averaging
    // switched off.
    return {QByteArray::number(window.kind == AveragingWindow::Kind::Count ? window.count : 1)};
}

Outcome ScpiHandlers::setUnit() const {
    const scpi::Parameter* parameter = oneParameter();
    if (!parameter)
        return {};
    const QByteArray unit = parameter->text.toUpper();
    // The unit is a bare word in either case: dbm is accepted, a quoted "W" is not.
    if (parameter->quoted || (unit != "W" && unit != "WATT" && unit != "DBM"))
        return failed(scpi_error::IllegalParameterValue, QStringLiteral("W or DBM"));
    controls().setReadoutUnit(unit == "DBM" ? ReadoutUnit::Dbm : ReadoutUnit::Watt);
    return {};
}

Outcome ScpiHandlers::unit() const {
    if (!noParameters())
        return {};
    return {data().readout().unit == ReadoutUnit::Dbm ? "DBM" : "W"};
}

Outcome ScpiHandlers::zero() const {
    if (!noParameters() || !linked())
        return {};
    return controlled(controls().zero(), {});
}

/*
 * Answers the status and housekeeping commands out of the fields the session keeps: the error
 * queue, the event status with its enable mask, and the operation events. A handler returns a
 * reply, an empty Outcome when there is nothing to say, or a wait that the session ends later.
 * Reading an event register empties it, while conditions and the enable mask can be read
 * repeatedly.
 */
#include "api_token.h"
#include "scpi_handlers.h"
#include "scpi_instrument.h"

namespace {
using scpi::Numeric;
using namespace scpi_limits;
using Outcome = ScpiSession::Outcome;
} // namespace

Outcome ScpiHandlers::idn() const {
    return noParameters() ? Outcome{instrument().identity()} : Outcome{};
}

Outcome ScpiHandlers::reset() const {
    if (!noParameters())
        return {};
    // Only the readout unit, correction factor and averaging go back; errors, status bits and the
    // authorisation stay.
    controls().setReadoutUnit(ReadoutUnit::Watt);
    controls().setCorrectionFactor(kFactor.fallback);
    controls().setAveraging(AveragingWindow::off());
    return {};
}

Outcome ScpiHandlers::clearStatus() const {
    if (!noParameters())
        return {};
    // m_eventEnable is not touched, so the client's mask outlives a clear.
    s.m_errors.clear();
    s.m_eventStatus = 0;
    s.m_operationEvents = 0;
    return {};
}

Outcome ScpiHandlers::operationComplete(bool query) const {
    if (!noParameters())
        return {};
    // The session keeps the command and runs it again when the wait is over; it then gets past
    // this line and replies 1 or sets the bit.
    if (waitsForConfirmation())
        return waiting();
    if (query)
        return {QByteArrayLiteral("1")};
    s.m_eventStatus |= scpi_event::kOperationComplete;
    return {};
}

Outcome ScpiHandlers::operationCompleteQuery() const {
    return operationComplete(true);
}

Outcome ScpiHandlers::operationCompleteCommand() const {
    return operationComplete(false);
}

Outcome ScpiHandlers::wait() const {
    if (!noParameters())
        return {};
    // No reply either way; the wait alone holds back the commands behind it.
    return waitsForConfirmation() ? waiting() : Outcome{};
}

Outcome ScpiHandlers::eventStatus() const {
    if (!noParameters())
        return {};
    const int status = s.m_eventStatus;
    s.m_eventStatus = 0;
    return {QByteArray::number(status)};
}

Outcome ScpiHandlers::setEventEnable() const {
    // Without a usable value the old mask stays.
    if (const std::optional<double> mask = value({0, 255, 0}))
        s.m_eventEnable = int(std::lround(*mask));
    return {};
}

Outcome ScpiHandlers::eventEnable() const {
    return noParameters() ? Outcome{QByteArray::number(s.m_eventEnable)} : Outcome{};
}

Outcome ScpiHandlers::statusByte() const {
    if (!noParameters())
        return {};
    // Computed afresh and clearing nothing: a queued error gives 4, an enabled event 32, both
    // together 36.
    int status = 0;
    if (!s.m_errors.isEmpty())
        status |= 1 << 2;
    if ((s.m_eventStatus & s.m_eventEnable) != 0)
        status |= 1 << 5;
    return {QByteArray::number(status)};
}

Outcome ScpiHandlers::selfTest() const {
    return noParameters() ? Outcome{"0"} : Outcome{};
}

Outcome ScpiHandlers::nextError() const {
    return noParameters() ? Outcome{s.m_errors.pop()} : Outcome{};
}

Outcome ScpiHandlers::errorCount() const {
    return noParameters() ? Outcome{QByteArray::number(qulonglong(s.m_errors.size()))} : Outcome{};
}

Outcome ScpiHandlers::version() const {
    return noParameters() ? Outcome{"1999.0"} : Outcome{};
}

Outcome ScpiHandlers::authenticate() const {
    const scpi::Parameter* token = oneParameter();
    if (!token)
        return {};
    if (!token->quoted)
        return failed(scpi_error::DataTypeError, QStringLiteral("the token is a string"));
    // Without a token hash any quoted string is accepted.
    if (s.m_tokenHash.isEmpty() ||
        api_token::equalInConstantTime(api_token::hash(QString::fromUtf8(token->text)),
                                       s.m_tokenHash)) {
        s.m_authorised = true;
        return {};
    }
    // A wrong token also withdraws an authorisation given earlier. A right one does not reset the
    // count here: wrong, right, wrong, wrong asks for the close at the last.
    s.m_authorised = false;
    s.fail(scpi_error::CommandProtected, QStringLiteral("wrong token"));
    if (++s.m_authFailures >= ScpiSession::kMaxAuthFailures)
        emit s.closeRequested();
    return {};
}

Outcome ScpiHandlers::operationEvents() const {
    if (!noParameters())
        return {};
    // With event 1 collected and condition 2 still on, the reply is 3; asked again, it is 2 for as
    // long as that condition lasts.
    const int events = s.m_operationEvents | instrument().operationCondition();
    s.m_operationEvents = 0;
    return {QByteArray::number(events)};
}

Outcome ScpiHandlers::operationCondition() const {
    return noParameters() ? Outcome{QByteArray::number(instrument().operationCondition())}
                          : Outcome{};
}

Outcome ScpiHandlers::preset() const {
    if (noParameters())
        s.m_operationEvents = 0;
    return {};
}

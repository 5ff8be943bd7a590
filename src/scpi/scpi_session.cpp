/*
 * Runs one client's messages strictly in order and pauses when a command has to wait for the
 * meter. receive() queues a line, drain() parses it into m_commands and passes them singly to
 * run(), and the replies collected in m_replies leave as one line when the message is done.
 * m_waiting is the brake: while it is set drain() does nothing, and a reading, a confirmation or
 * the time limit clears it and lets drain() go on.
 */
#include "scpi_session.h"
#include "api_token.h"
#include "data_process.h"
#include "readout_units.h"
#include "scpi_commands.h"
#include "scpi_instrument.h"
#include "scpi_instruments.h"
#include "timers.h"

#include <QPointer>
#include <cmath>

ScpiSession::ScpiSession(ScpiInstruments& instruments, QByteArray tokenHash, QObject* parent)
    : QObject(parent), m_instruments(instruments), m_tokenHash(std::move(tokenHash)) {
    select(instruments.at(0));
    connect(&instruments, &ScpiInstruments::removing, this, &ScpiSession::onRemoving);
}

void ScpiSession::select(ScpiInstrument& instrument) {
    m_current = &instrument;
    // What the client had asked of the other meter is no longer awaited.
    m_expectedWavelength.reset();
    m_expectedRange.reset();
    // Values of the former meter must not be fetched as if they came from the new one.
    m_unfetched.clear();
    m_droppedUnfetched = 0;
    m_readings =
        instrument.readings().subscribe([this](const Reading& reading) { onReading(reading); });
}

void ScpiSession::onRemoving(ScpiInstrument* instrument) {
    if (instrument != m_current)
        return;
    m_readings.reset();
    select(m_instruments.at(0));
    fail(scpi_error::HardwareMissing,
         QStringLiteral("the selected instrument was removed; METER1 is selected"));
    // A wait for confirmation is left standing: select() has cleared the expected settings, so the
    // next reading of METER1 finds nothing open and runs the waiting command.
    if (m_waiting && m_waiting->what == WaitFor::Reading)
        finishWait(QByteArray(kNotANumber));
}

ScpiSession::~ScpiSession() = default;

void ScpiSession::receive(const QByteArray& line) {
    // Without a wait drain() empties the queue at once, so lines pile up only behind a wait; the
    // 257th is refused.
    if (m_lines.size() >= kMaxWaitingLines) {
        fail(scpi_error::InputBufferOverrun,
             QStringLiteral("over %1 lines waiting for a reply").arg(kMaxWaitingLines));
        return;
    }
    m_lines.push_back(line);
    drain();
}

void ScpiSession::lineTooLong(qsizetype bound) {
    fail(scpi_error::InputBufferOverrun, QStringLiteral("line over %1 bytes").arg(bound));
}

// The order matters: first the rest of the current message, then its reply line, then the next
// message. "*IDN?;*ESR?" gives two replies joined by `;` in one line. A wait in between leaves
// m_commands and m_replies as they are for the next call.
void ScpiSession::drain() {
    while (!m_waiting) {
        if (!m_commands.empty()) {
            // Copied and removed before it runs, because fail() may clear m_commands meanwhile.
            const scpi::Command command = m_commands.front();
            m_commands.pop_front();
            run(command);
            continue;
        }
        if (m_inMessage) {
            m_inMessage = false;
            if (!m_replies.isEmpty()) {
                const QByteArray line = m_replies.join(';') + '\n';
                m_replies.clear();
                emit reply(line);
            }
        }
        if (m_lines.empty())
            return;
        const QByteArray line = m_lines.front();
        m_lines.pop_front();
        for (scpi::Command& command : scpi::parseMessage(line))
            m_commands.push_back(std::move(command));
        m_inMessage = true;
    }
}

void ScpiSession::run(const scpi::Command& command) {
    // Collected before each command and at each reading, so a condition seen then is still
    // reported as an event after it has passed.
    m_operationEvents |= current().operationCondition();
    if (command.error != 0) {
        fail(command.error, command.detail);
        return;
    }
    if (!m_tokenHash.isEmpty() && !m_authorised && !ScpiCommands::isAuthentication(command)) {
        fail(scpi_error::CommandProtected, QStringLiteral("send SYST:AUTH \"token\" first"));
        return;
    }
    const Outcome outcome = ScpiCommands::execute(*this, command);
    // A waiting command adds nothing here; its reply is appended when the wait ends, which keeps
    // it in its place in the line.
    if (!outcome.wait && outcome.reply)
        m_replies.append(*outcome.reply);
}

void ScpiSession::startWait(WaitFor what, const scpi::Command& command) {
    // The timer is not cancelled when a wait ends early, so the number tells waits apart: if wait
    // 1 ends after 0.1 s and wait 2 begins at 1 s, the timer of wait 1 fires at 2 s, sees 2
    // instead of 1 and does nothing.
    m_waiting = Waiting{what, command, ++m_generation};
    current().timers().singleShot(kWaitLimitMs, [self = QPointer<ScpiSession>(this),
                                                 generation = m_generation] {
        if (!self || !self->m_waiting || self->m_waiting->generation != generation)
            return;
        if (self->m_waiting->what == WaitFor::Reading) {
            // Queued before finishWait(), which goes on to the client's next commands; an error
            // query among them must find this entry.
            self->fail(scpi_error::DataStale,
                       QStringLiteral("no reading within %1 s").arg(kWaitLimitMs / 1000));
            self->finishWait(QByteArray(kNotANumber));
            return;
        }
        QStringList unconfirmed;
        if (self->m_expectedWavelength)
            unconfirmed << QStringLiteral("wavelength %1 nm").arg(*self->m_expectedWavelength);
        if (self->m_expectedRange)
            unconfirmed << QStringLiteral("range %1").arg(*self->m_expectedRange);
        self->fail(scpi_error::DataStale, QStringLiteral("the meter did not confirm %1 within %2 s")
                                              .arg(unconfirmed.join(QStringLiteral(", ")))
                                              .arg(kWaitLimitMs / 1000));
        // With the expectations given up, checkConfirmation() counts the settings as confirmed and
        // runs the waiting command with what the meter reports.
        self->m_expectedWavelength.reset();
        self->m_expectedRange.reset();
        self->checkConfirmation();
    });
}

void ScpiSession::finishWait(std::optional<QByteArray> reply) {
    if (reply)
        m_replies.append(*reply);
    // Cleared before drain(), which would otherwise return at once.
    m_waiting.reset();
    drain();
}

void ScpiSession::onReading(const Reading& reading) {
    if (m_unfetched.size() >= kMaxUnfetched) {
        m_unfetched.pop_front();
        ++m_droppedUnfetched;
    }
    // Infinity marks an over-range reading in m_unfetched; power() turns it into the overflow
    // number.
    const double value =
        reading.overRange ? std::numeric_limits<double>::infinity() : reading.powerMw;
    m_unfetched.push_back(value);
    m_operationEvents |= current().operationCondition();
    if (m_waiting && m_waiting->what == WaitFor::Reading) {
        finishWait(power(value));
        return;
    }
    checkConfirmation();
}

bool ScpiSession::settingsConfirmed() const {
    const bool wavelength =
        !m_expectedWavelength || *m_expectedWavelength == current().wavelengthNm();
    const bool range = !m_expectedRange || *m_expectedRange == current().data().rangeCode;
    return wavelength && range;
}

void ScpiSession::checkConfirmation() {
    if (!settingsConfirmed())
        return;
    m_expectedWavelength.reset();
    m_expectedRange.reset();
    if (!m_waiting || m_waiting->what != WaitFor::Confirmation)
        return;
    // The command that waited runs now, with the meter's own values.
    const scpi::Command command = m_waiting->command;
    m_waiting.reset();
    run(command);
    if (!m_waiting)
        drain();
}

void ScpiSession::fail(int code, const QString& detail) {
    m_errors.push(code, detail);
    m_eventStatus |= scpi_error::eventBit(code);
    // After a command error the rest of the message is not understood either.
    if (code <= -100 && code > -200)
        m_commands.clear();
}

QByteArray ScpiSession::power(double milliwatts) const {
    if (std::isinf(milliwatts))
        return QByteArrayLiteral("9.9E+37"); // over the range: SCPI's overflow
    // A derived channel's value is in its own unit (a ratio, dB, mW), as its log writes it.
    if (current().isDerived())
        return QByteArray::number(milliwatts, 'E', 9);
    // 1 mW reads as 0 dBm; a value without a dBm figure gives the negative overflow number.
    if (current().data().readout().unit == ReadoutUnit::Dbm) {
        const std::optional<double> dbm = readout::convert(milliwatts, ReadoutUnit::Dbm, {});
        return dbm ? QByteArray::number(*dbm, 'E', 6) : QByteArrayLiteral("-9.9E+37");
    }
    // Watts from milliwatts: 250 becomes "2.500000E-01".
    return QByteArray::number(milliwatts / 1000.0, 'E', 6);
}

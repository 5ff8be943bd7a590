#pragma once
#include "reading_feed.h"
#include "scpi_errors.h"
#include "scpi_parser.h"

#include <QByteArray>
#include <QObject>
#include <deque>
#include <optional>
#include <vector>

class ScpiInstrument;
class ScpiInstruments;

// One SCPI client's conversation, without a socket: lines in (without their terminator),
// reply lines out. It keeps the client's error queue, event status and the readings it has not
// fetched yet. A query that waits (READ?, *OPC? while the meter has not confirmed a setting)
// never blocks: its reply follows when the reading or the confirmation arrives, or the wait's
// bound passes; the client's later input waits behind it, in order.
class ScpiSession : public QObject {
    Q_OBJECT
public:
    // `tokenHash` (SHA-256 hex) non-empty: every command but SYST:AUTH is refused until the
    // client sends the token.
    // The client talks to the first of `instruments` until it selects another (INST:SEL).
    ScpiSession(ScpiInstruments& instruments, QByteArray tokenHash, QObject* parent = nullptr);
    ~ScpiSession() override;

    // One program message (a line without its LF).
    void receive(const QByteArray& line);
    // The server cut a line that was over its bound: -363, and the rest of it is dropped.
    void lineTooLong(qsizetype bound);

    // Longest a READ? or a confirmation is waited for.
    static constexpr int kWaitLimitMs = 2000;
    // Lines waiting behind a deferred reply; more are refused with -363.
    static constexpr std::size_t kMaxWaitingLines = 256;
    // Readings kept for FETC:ARR?; beyond, the oldest go and the next FETC:ARR? says how many.
    static constexpr std::size_t kMaxUnfetched = 10000;
    // Wrong tokens before the connection is closed.
    static constexpr int kMaxAuthFailures = 3;
    // SCPI's "not a number", the reply of a measurement that has none.
    static constexpr const char* kNotANumber = "9.91E+37";

    // What a command handler (scpi_commands.cpp) gives back: its reply, or that it waits.
    struct Outcome {
        std::optional<QByteArray> reply;
        bool wait = false; // the reply follows when the wait ends
    };
    enum class WaitFor { Reading, Confirmation };

    [[nodiscard]] bool isWaiting() const { return m_waiting.has_value(); }
    [[nodiscard]] const ScpiErrorQueue& errors() const { return m_errors; }

signals:
    // One reply line, ending with LF.
    void reply(const QByteArray& line);
    // The client gave wrong tokens too often.
    void closeRequested();

private:
    friend struct ScpiCommands;
    friend struct ScpiHandlers;
    struct Waiting {
        WaitFor what = WaitFor::Reading;
        scpi::Command command; // run again once confirmed (a query of a setting)
        quint64 generation = 0;
    };

    // The selected instrument.
    [[nodiscard]] ScpiInstrument& current() const { return *m_current; }
    // Talks to `instrument` from now on: its readings, its settings.
    void select(ScpiInstrument& instrument);
    void onRemoving(ScpiInstrument* instrument);
    void drain();
    void run(const scpi::Command& command);
    void finishWait(std::optional<QByteArray> reply);
    void onReading(const Reading& reading);
    void checkConfirmation();
    void startWait(WaitFor what, const scpi::Command& command);
    [[nodiscard]] bool settingsConfirmed() const;

    // Queues an error, sets its event bit; a command error gives up the rest of the message.
    void fail(int code, const QString& detail = {});
    [[nodiscard]] QByteArray power(double milliwatts) const;

    ScpiInstruments& m_instruments;
    ScpiInstrument* m_current = nullptr;
    QByteArray m_tokenHash;
    bool m_authorised = false;
    int m_authFailures = 0;
    ScpiErrorQueue m_errors;
    int m_eventStatus = 0;
    int m_eventEnable = 0;
    int m_operationEvents = 0;
    std::deque<QByteArray> m_lines;
    std::deque<scpi::Command> m_commands; // the rest of the message being run
    bool m_inMessage = false;
    QList<QByteArray> m_replies;
    std::optional<Waiting> m_waiting;
    quint64 m_generation = 0;
    // Settings sent to the meter that it has not reported back yet.
    std::optional<int> m_expectedWavelength;
    std::optional<QString> m_expectedRange;
    std::deque<double> m_unfetched; // corrected mW
    quint64 m_droppedUnfetched = 0;
    ReadingFeed::Subscription m_readings;
};

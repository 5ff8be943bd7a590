#pragma once
#include <QByteArray>
#include <QString>
#include <deque>

// The SCPI error and event codes this interface reports, with the standard texts (SCPI-99,
// IEEE 488.2). A reply to SYST:ERR? is `<code>,"<text>[;<detail>]"`.
namespace scpi_error {
enum Code : int {
    NoError = 0,
    CommandError = -100,
    SyntaxError = -102,
    DataTypeError = -104,
    ParameterNotAllowed = -108,
    MissingParameter = -109,
    UndefinedHeader = -113,
    HeaderSuffixOutOfRange = -114,
    InvalidSuffix = -131,
    ExecutionError = -200,
    CommandProtected = -203,
    SettingsConflict = -221,
    DataOutOfRange = -222,
    TooMuchData = -223,
    IllegalParameterValue = -224,
    DataStale = -230,
    HardwareError = -240,
    HardwareMissing = -241,
    QueueOverflow = -350,
    InputBufferOverrun = -363,
};

// The standard text of `code` ("Undefined header").
[[nodiscard]] QString text(int code);

// The bit of the standard event status register an error sets: -1xx command error, -2xx
// execution error, -3xx device error, -4xx query error.
[[nodiscard]] int eventBit(int code);
} // namespace scpi_error

// The standard event status register's bits (*ESR?, *ESE).
namespace scpi_event {
inline constexpr int kOperationComplete = 1 << 0;
inline constexpr int kQueryError = 1 << 2;
inline constexpr int kDeviceError = 1 << 3;
inline constexpr int kExecutionError = 1 << 4;
inline constexpr int kCommandError = 1 << 5;
} // namespace scpi_event

// One client's error queue: first in, first out, at most kCapacity entries; when it is full
// the last entry becomes -350 "Queue overflow" and newer errors are lost, as SCPI asks.
class ScpiErrorQueue {
public:
    static constexpr std::size_t kCapacity = 20;

    void push(int code, const QString& detail = {});
    // The oldest entry as SYST:ERR? replies it; `0,"No error"` when the queue is empty.
    [[nodiscard]] QByteArray pop();
    void clear() { m_entries.clear(); }
    [[nodiscard]] bool isEmpty() const { return m_entries.empty(); }
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        int code;
        QString detail;
    };
    std::deque<Entry> m_entries;
};

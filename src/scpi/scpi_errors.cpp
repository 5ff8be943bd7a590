/*
 * Turns error codes into their texts and event status bits, and keeps a client's errors until they
 * are read. The queue stores only code and detail; pop() looks up the text when it builds the
 * reply. Codes without a text of their own fall back to the general one of their hundred.
 */
#include "scpi_errors.h"

namespace scpi_error {

QString text(int code) {
    switch (code) {
    case NoError:
        return QStringLiteral("No error");
    case CommandError:
        return QStringLiteral("Command error");
    case SyntaxError:
        return QStringLiteral("Syntax error");
    case DataTypeError:
        return QStringLiteral("Data type error");
    case ParameterNotAllowed:
        return QStringLiteral("Parameter not allowed");
    case MissingParameter:
        return QStringLiteral("Missing parameter");
    case UndefinedHeader:
        return QStringLiteral("Undefined header");
    case HeaderSuffixOutOfRange:
        return QStringLiteral("Header suffix out of range");
    case InvalidSuffix:
        return QStringLiteral("Invalid suffix");
    case ExecutionError:
        return QStringLiteral("Execution error");
    case CommandProtected:
        return QStringLiteral("Command protected");
    case SettingsConflict:
        return QStringLiteral("Settings conflict");
    case DataOutOfRange:
        return QStringLiteral("Data out of range");
    case TooMuchData:
        return QStringLiteral("Too much data");
    case IllegalParameterValue:
        return QStringLiteral("Illegal parameter value");
    case DataStale:
        return QStringLiteral("Data corrupt or stale");
    case HardwareError:
        return QStringLiteral("Hardware error");
    case HardwareMissing:
        return QStringLiteral("Hardware missing");
    case QueueOverflow:
        return QStringLiteral("Queue overflow");
    case InputBufferOverrun:
        return QStringLiteral("Input buffer overrun");
    default:
        break;
    }
    // -150 has no case above and becomes "Command error". The inner call goes one level deep,
    // because CommandError has its own case.
    if (code <= -100 && code > -200)
        return text(CommandError);
    if (code <= -200 && code > -300)
        return text(ExecutionError);
    return QStringLiteral("Device-specific error");
}

int eventBit(int code) {
    if (code <= -100 && code > -200)
        return scpi_event::kCommandError;
    if (code <= -200 && code > -300)
        return scpi_event::kExecutionError;
    if (code <= -400 && code > -500)
        return scpi_event::kQueryError;
    // The -3xx codes arrive here: -350 gives kDeviceError, 8. NoError sets no bit.
    return code < 0 ? scpi_event::kDeviceError : 0;
}

} // namespace scpi_error

void ScpiErrorQueue::push(int code, const QString& detail) {
    if (m_entries.size() >= kCapacity) {
        // The 21st error overwrites the 20th, so the 19 oldest survive with -350 behind them;
        // later ones write the same -350 again.
        m_entries.back() = {scpi_error::QueueOverflow, {}};
        return;
    }
    m_entries.push_back({code, detail});
}

QByteArray ScpiErrorQueue::pop() {
    if (m_entries.empty())
        return QByteArrayLiteral("0,\"No error\"");
    // A copy, because pop_front() destroys the element that front() refers to.
    const Entry entry = m_entries.front();
    m_entries.pop_front();
    QString text = scpi_error::text(entry.code);
    if (!entry.detail.isEmpty())
        text += QLatin1Char(';') + entry.detail;
    // A quote inside a string is doubled.
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // The outer quotes are added after the doubling, so they stay single. A detail of A"B with
    // -113 gives -113,"Undefined header;A""B".
    return QByteArray::number(entry.code) + ",\"" + text.toUtf8() + '"';
}

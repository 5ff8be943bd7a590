/*
 * Turns command text into bytes for the meter, times the program's own queries and raises desktop
 * notifications. Text goes from sendString through frame to sendData, which hands the bytes to the
 * writer if the meter is connected; the writer's callback then logs success or passes the error to
 * reportFailure. Delayed commands join the same path when their timer fires, so the link is judged
 * then and not when they were scheduled. A failed user command ends in showToast, a failed program
 * command in the log alone.
 */
#include "command_helpers.h"
#include "commands.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "logging.h"
#include "notifier.h"
#include "screen_registry.h"
#include "timers.h"

#include <QStringList>
#include <array>

namespace {
struct Query {
    // Counted from the call of connectedCheckinfo, which starts the timers in one loop, not from
    // the previous query: 300 followed by 500 leaves 200 ms between the two.
    int delayMs;
    // A reference is enough because the Command strings are namespace constants that live as long
    // as the program.
    const QString& command;
};

// The meter answers each query with one line (CFA with seven); the spacing keeps the answers
// from arriving on top of each other.
const std::array<Query, 8> kQuerySequence{{
    {10, Command::queryModel},
    {300, Command::queryRange},
    {500, Command::queryWavelength},
    {800, Command::queryTemperature},
    {1000, Command::queryHardwareVersion},
    {1300, Command::queryFirmwareVersion},
    {1600, Command::querySerialNumber},
    {1800, Command::queryParameters},
}};

// The message goes into an XML document: markup characters must not end the element early.
QString escapeXml(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the ampersand that starts an inserted entity is not itself
    // escaped again, as it could be with successive replacements.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QStringLiteral("&amp;");
            break;
        case u'<':
            escaped += QStringLiteral("&lt;");
            break;
        case u'>':
            escaped += QStringLiteral("&gt;");
            break;
        case u'"':
            escaped += QStringLiteral("&quot;");
            break;
        case u'\'':
            escaped += QStringLiteral("&apos;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}
} // namespace

// The data, timers and notifier are kept by reference and must outlive this object; the writer is
// taken over and may be empty, which sendData treats as no link.
Commands::Commands(Data& data, Timers& timers, Notifier& notifier, Writer writer)
    : m_data(data), m_timers(timers), m_notifier(notifier), m_writer(std::move(writer)) {}

QByteArray Commands::frame(const QString& text) {
    return text.toUtf8() + QByteArrayLiteral("\r\n");
}

QString Commands::byteListText(const QByteArray& bytes) {
    QStringList values;
    values.reserve(bytes.size());
    // Plain char may be signed: without the cast the byte 0xE4 could print as -28 instead of 228.
    for (const char byte : bytes)
        values << QString::number(static_cast<unsigned char>(byte));
    return QLatin1Char('[') + values.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void Commands::sendString(const QString& text, Sender sender) {
    const QByteArray bytes = frame(text);
    sendData(bytes, sender);
    // Logged whether or not the write goes out; sendData logs the outcome on a line of its own.
    qCInfo(lcLink).noquote() << byteListText(bytes);
}

void Commands::sendStringDelay(const QString& text, int milliseconds) {
    // A command whose time comes after the link has gone is dropped by sendData.
    m_timers.singleShot(milliseconds, [this, text] { sendString(text, Sender::Program); });
}

void Commands::sendData(const QByteArray& bytes, Sender sender, std::function<void()> sent) {
    if (!Global::meter().isConnected || !m_writer) {
        reportFailure(sender, QStringLiteral("未连接设备"), bytes);
        return;
    }
    // The callback may run after this call has returned, so it holds its own copies of the bytes
    // and the sender, and takes over `sent`.
    m_writer(bytes, [this, bytes, sender, sent = std::move(sent)](const QString& error) {
        if (!error.isEmpty()) {
            reportFailure(sender, error, bytes);
            return;
        }
        qCInfo(lcLink).noquote() << QStringLiteral("发送数据！") + byteListText(bytes);
        if (sent)
            sent();
    });
}

void Commands::reportFailure(Sender sender, const QString& error, const QByteArray& bytes) {
    qCWarning(lcLink).noquote() << QStringLiteral("发送数据失败: ") + error + QLatin1Char(' ') +
                                       byteListText(bytes);
    if (sender == Sender::User)
        showToast(S::current().faildSendData());
}

void Commands::connectedCheckinfo() {
    for (const Query& query : kQuerySequence)
        sendStringDelay(query.command, query.delayMs);
    // By then the CFA answers have arrived, if the meter answered at all.
    m_timers.singleShot(kCalibrationRefreshDelayMs, [] {
        if (Global::currentPageIndex != CalibratePageIndex)
            return;
        if (ScreenState* calibration = selectCurrentInstance())
            calibration->updateCfa();
    });
}

void Commands::setZero() {
    // Checked here although sendData checks too: otherwise the timer below would still blank the
    // readout for a Zero that was not sent.
    if (!Global::meter().isConnected) {
        showToast(S::current().faildSendData());
        return;
    }
    sendString(Command::zero);
    m_timers.singleShot(kZeroReadoutDelayMs, [] {
        Global::meter().powerDisplay = Global::meter().meterDisplay = QStringLiteral("---");
        selectShowProgressDuration();
    });
}

void Commands::setRefresh() {
    // Medium (every 2nd reading) -> Fast (every one) -> Slow (every 3rd) -> Medium.
    static constexpr int kNextDivider[] = {2, 3, 1, 2}; // indexed by the current divider
    m_data.refreshCount = 0;
    // Only 1 to 3 are stepped: 2 gives 1, 1 gives 3, 3 gives 2. Another value stays as it is,
    // since 4 would read past the table; entry 0 only fills the unused index.
    if (m_data.refreshDivider >= 1 && m_data.refreshDivider <= 3)
        m_data.refreshDivider = kNextDivider[m_data.refreshDivider];
    m_data.initRefreshLabel();
}

// Callers pass plain text; toastDocument does the escaping, so text escaped beforehand would show
// its entities.
void Commands::showToast(const QString& text) {
    m_notifier.show(toastDocument(text));
}

QString Commands::toastDocument(const QString& message) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<toast>\n"
                          "    <visual>\n"
                          "        <binding template=\"ToastGeneric\">\n"
                          "            <text></text>\n"
                          "            <text>") +
           escapeXml(message) +
           QStringLiteral("</text>\n"
                          "        </binding>\n"
                          "    </visual>\n"
                          "</toast>\n"
                          "    ");
}

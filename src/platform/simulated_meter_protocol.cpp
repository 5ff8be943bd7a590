// The simulated meter's command language: CR LF framed commands in, "XX<payload>" CR LF lines out.
#include "simulated_meter.h"

namespace {
const QString kHardwareVersion = QStringLiteral("V2.1");
const QString kFirmwareVersion = QStringLiteral("V1.3.7");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QString kLineEndText = QStringLiteral("\r\n");
// A command longer than this without its line end is noise, not a command.
constexpr qsizetype kMaxCommandBytes = 256;
// The calibration table has no end mark: like the meter's serial port, the block ends when no
// byte has come for this long. The program sends its pieces back to back.
constexpr int kTableQuietMs = 50;
// Far more than the meter's table of a dozen rows.
constexpr qsizetype kMaxTableBytes = 4096;

// The letter of "SFx"/"STx" as an index 0.. (count - 1), or -1.
int letterIndex(const QString& command, int count) {
    if (command.size() < 3)
        return -1;
    // "SFC" gives 2, which passes when `count` is 3 or more; a letter below 'A' gives a negative
    // index and fails the same test.
    const int index = command.at(2).unicode() - u'A';
    return index >= 0 && index < count ? index : -1;
}
} // namespace

void SimulatedMeter::receive(const QByteArray& bytes) {
    // The calibration table carries its own row ends and no final CR LF, and arrives in as many
    // writes as the link needs.
    if (m_receivingTable || (m_input.isEmpty() && bytes.startsWith("SSS"))) {
        // While a table is being collected every write belongs to it, so the line ends between its
        // rows never reach the command splitter below. "SSS" opens a table only when no partial
        // command is waiting.
        collectTable(bytes);
        return;
    }
    m_input += bytes;
    for (qsizetype end = m_input.indexOf(kLineEnd); end >= 0; end = m_input.indexOf(kLineEnd)) {
        const QByteArray line = m_input.left(end);
        // The line leaves the buffer before it runs, so the next search starts at the first byte
        // not yet handled. Two commands in one write run in order; half a command waits for the
        // next write.
        m_input.remove(0, end + kLineEnd.size());
        execute(QString::fromUtf8(line));
    }
    // Tested after the complete commands are taken out, so a long write of many short commands
    // passes. A remainder of 256 bytes stays, 257 are dropped.
    if (m_input.size() > kMaxCommandBytes) {
        qCWarning(lcSimulator) << "simulated meter: no line end after" << m_input.size()
                               << "bytes, dropped";
        m_input.clear();
    }
}

void SimulatedMeter::collectTable(const QByteArray& bytes) {
    if (!m_receivingTable)
        m_table.clear();
    m_receivingTable = true;
    m_table += bytes;
    if (m_table.size() > kMaxTableBytes) {
        qCWarning(lcSimulator) << "simulated meter: calibration table longer than" << kMaxTableBytes
                               << "bytes, dropped";
        m_receivingTable = false;
        m_table.clear();
        return;
    }
    // Each accepted piece starts its own timer, and only the newest finds its number still
    // current. Pieces at 0, 20 and 40 ms set timers for 50, 70 and 90 ms; the first two do
    // nothing, the last stores the table.
    const quint64 piece = ++m_tablePieces;
    const quint64 generation = m_linkGeneration;
    later(kTableQuietMs, [this, piece, generation] {
        // A piece that makes the table too long returns before it is counted, so the timer of the
        // piece before it still matches; m_receivingTable stops that one. The generation stops a
        // timer that outlived its link.
        if (piece != m_tablePieces || generation != m_linkGeneration || !m_receivingTable)
            return;
        m_receivingTable = false;
        storeCalibrationTable(QString::fromUtf8(m_table.mid(3)));
        m_table.clear();
    });
}

void SimulatedMeter::execute(const QString& command) {
    qCDebug(lcSimulator) << "simulated meter received" << command;
    if (answerQuery(command))
        return;

    const QString name = command.left(3);
    const QString argument = command.mid(3);
    if (name == u"SRA") {
        // digitValue() is -1 for a character that is no digit, and the length test turns away an
        // empty argument and "12".
        const int range = argument.size() == 1 ? argument.at(0).digitValue() : -1;
        if (range < 0 || range > 3) {
            qCWarning(lcSimulator) << "simulated meter: no range" << argument;
            return;
        }
        m_sensor.setRange(range);
        reply(QStringLiteral("RA"), argument);
    } else if (name == u"SWA") {
        bool ok = false;
        const int nanometres = argument.toInt(&ok, 10);
        // Exactly four characters: "0532" is 532, "532" is refused. "-532" has the length too and
        // is stopped by the sign test.
        if (!ok || argument.size() != 4 || nanometres <= 0) {
            qCWarning(lcSimulator) << "simulated meter: no wavelength" << argument;
            return;
        }
        m_wavelength = nanometres;
    } else if (command == u"SZE") {
        m_sensor.zero();
    } else if (command == u"CFA") {
        // The block has its own line ends, so it bypasses reply(). As one message, notify() queues
        // or drops it whole.
        notify(parametersAnswer().toUtf8());
    } else if (command == u"CCC") {
        notify(calibrationTableAnswer().toUtf8());
    } else if (name.startsWith(u"SF") && letterIndex(command, int(m_parameters.size())) >= 0) {
        const int index = letterIndex(command, int(m_parameters.size()));
        // An empty argument is stored too: "SFB" alone clears parameter B and is answered "FB".
        m_parameters[std::size_t(index)] = argument;
        reply(QStringLiteral("F") + command.at(2), argument);
    } else if (name.startsWith(u"ST") &&
               letterIndex(command, int(m_calibrationValues.size())) >= 0) {
        m_calibrationValues[std::size_t(letterIndex(command, int(m_calibrationValues.size())))] =
            argument;
    } else {
        qCInfo(lcSimulator) << "simulated meter: unknown command" << command;
    }
}

// Compares the whole command, so "CRA1" is no query and goes back to execute(). "CRA" answers 3
// under automatic ranging, not the band the signal is in.
bool SimulatedMeter::answerQuery(const QString& command) {
    if (command == u"CMO")
        reply(QStringLiteral("MO"), m_options.model);
    else if (command == u"CVE")
        reply(QStringLiteral("VE"), kHardwareVersion);
    else if (command == u"CBD")
        reply(QStringLiteral("BD"), kFirmwareVersion);
    else if (command == u"CXN")
        reply(QStringLiteral("XN"), m_options.serial);
    else if (command == u"CTP")
        reply(QStringLiteral("TP"), QString::number(m_sensor.temperature(), 'f', 1));
    else if (command == u"CRA")
        reply(QStringLiteral("RA"), QString::number(m_sensor.range()));
    else if (command == u"CWA")
        reply(QStringLiteral("WA"),
              QStringLiteral("%1").arg(m_wavelength, 4, 10, QLatin1Char('0')));
    else
        return false;
    return true;
}

void SimulatedMeter::reply(const QString& code, const QString& payload) {
    notify((code + payload).toUtf8() + kLineEnd);
}

// Rounding comes first: -0.004 becomes "-0.00" and is shown as "0.00", while -0.006 stays "-0.01".
QString SimulatedMeter::readingText(double milliwatts) {
    const QString text = QString::number(milliwatts, 'f', 2);
    // The meter never shows a negative zero.
    return text == u"-0.00" ? QStringLiteral("0.00") : text;
}

QString SimulatedMeter::parametersAnswer() const {
    QString answer;
    for (std::size_t i = 0; i < m_parameters.size(); ++i)
        answer += QStringLiteral("F") + QChar(char16_t(u'A' + i)) + m_parameters[i] + kLineEndText;
    return answer;
}

QString SimulatedMeter::calibrationTableAnswer() const {
    QString answer;
    for (const QString& row : m_calibrationTable)
        answer += QStringLiteral("CC") + row + kLineEndText;
    return answer;
}

// Replaces the former table as a whole. Rows may end in LF or CR LF, and the empty piece after a
// final line end falls away.
void SimulatedMeter::storeCalibrationTable(const QString& table) {
    QStringList rows;
    for (QString row : table.split(u'\n')) {
        if (row.endsWith(u'\r'))
            row.chop(1);
        if (!row.isEmpty())
            rows.append(row);
    }
    m_calibrationTable = rows;
    qCInfo(lcSimulator) << "simulated meter stored a calibration table of" << rows.size() << "rows";
}

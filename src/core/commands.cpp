// The text of every setting command the program sends to the meter (framing is the link's job).
#include "commands.h"

namespace Command {
QString setRange(int range) {
    return QStringLiteral("SRA") + QString::number(range);
}

QString setWavelength(int nanometres) {
    // The meter reads exactly four digits: 450 nm goes out as 0450.
    QString digits = QString::number(nanometres);
    if (digits.size() == 3)
        digits.prepend(QLatin1Char('0'));
    return QStringLiteral("SWA") + digits;
}

QString setParameter(char letter, const QString& value) {
    Q_ASSERT(letter >= 'A' && letter <= 'G');
    return QStringLiteral("SF") + QLatin1Char(letter) + value;
}

QString setCalibrationValue(char letter, const QString& value) {
    Q_ASSERT(letter >= 'A' && letter <= 'F');
    return QStringLiteral("ST") + QLatin1Char(letter) + value;
}

QString writeCalibration(const QString& block) {
    return QStringLiteral("SSS") + block;
}
} // namespace Command

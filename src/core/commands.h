#pragma once
#include <QString>

// Composition of every command the program sends (text only, without CR LF).
namespace Command {
inline const QString queryModel = QStringLiteral("CMO");
inline const QString queryRange = QStringLiteral("CRA");
inline const QString queryWavelength = QStringLiteral("CWA");
inline const QString queryTemperature = QStringLiteral("CTP");
inline const QString queryHardwareVersion = QStringLiteral("CVE");
inline const QString queryFirmwareVersion = QStringLiteral("CBD");
inline const QString querySerialNumber = QStringLiteral("CXN");
inline const QString queryParameters = QStringLiteral("CFA");
inline const QString zero = QStringLiteral("SZE");
inline const QString readCalibration = QStringLiteral("CCC");
// "SRA0".."SRA3" (3 is automatic ranging).
[[nodiscard]] QString setRange(int range);
// "SWA0450" for 450 nm: the wavelength always in four digits.
[[nodiscard]] QString setWavelength(int nanometres);
// "SFA".."SFG" + the field text; letter 'A'..'G'.
[[nodiscard]] QString setParameter(char letter, const QString& value);
// "STA".."STF" + the field text; letter 'A'..'F'.
[[nodiscard]] QString setCalibrationValue(char letter, const QString& value);
// "SSS" + the calibration block, sent without an added CR LF.
[[nodiscard]] QString writeCalibration(const QString& block);
} // namespace Command

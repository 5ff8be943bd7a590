/*
 * Checks the exact text of the commands that set a range, wavelength, parameter or calibration
 * value and that write a calibration table. Each case holds a command already composed by the
 * Command functions beside the text expected for it, and a single test compares the two. No link
 * or clock is involved, and the texts carry no closing CR LF of a frame.
 */
#include "commands.h"
#include "data_process.h"

#include <gtest/gtest.h>

namespace {
struct CommandCase {
    const char* name;
    QString command;
    const char* text;
};

class CommandText : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandText, IsComposedForTheMeter) {
    EXPECT_EQ(GetParam().command, QString::fromUtf8(GetParam().text));
}

// Wavelengths are padded to four digits, so 450 becomes "0450" while 1064 stays as it is. Field
// texts go in untouched: " 7 " keeps its spaces, and an empty table leaves the bare "SSS".
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandText,
    ::testing::Values(
        CommandCase{"Range0", Command::setRange(0), "SRA0"},
        CommandCase{"RangeAuto", Command::setRange(3), "SRA3"},
        CommandCase{"Wavelength400", Command::setWavelength(400), "SWA0400"},
        CommandCase{"Wavelength450", Command::setWavelength(450), "SWA0450"},
        CommandCase{"Wavelength999", Command::setWavelength(999), "SWA0999"},
        CommandCase{"Wavelength1000", Command::setWavelength(1000), "SWA1000"},
        CommandCase{"Wavelength1064", Command::setWavelength(1064), "SWA1064"},
        CommandCase{"ParameterA", Command::setParameter('A', QStringLiteral("12.5")), "SFA12.5"},
        CommandCase{"ParameterGKeepsTheFieldText",
                    Command::setParameter('G', QStringLiteral(" 7 ")), "SFG 7 "},
        CommandCase{"CalibrationValueA", Command::setCalibrationValue('A', QStringLiteral("1")),
                    "STA1"},
        CommandCase{"CalibrationValueF", Command::setCalibrationValue('F', QStringLiteral("-3")),
                    "STF-3"},
        CommandCase{"CalibrationTableAsIs",
                    Command::writeCalibration(QStringLiteral("1,2\r\n3,4\r\n")),
                    "SSS1,2\r\n3,4\r\n"},
        CommandCase{"EmptyCalibrationTable", Command::writeCalibration(QString()), "SSS"}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace

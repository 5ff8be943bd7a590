// The simulated meter talking to the real reply decoder, as in `--simulate`.
#include "commands.h"
#include "data_process.h"
#include "global.h"
#include "program_on_fakes.h"
#include "simulated_meter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
const QString kService = SimulatedMeter::kServiceUuid;

// A model name as the meter reports it, with the full scale expected for ranges 0, 1 and 2. For
// "RZA-20H" these are 200, 2000 and 20000.
struct ModelCase {
    const char* model;
    int fullScale0, fullScale1, fullScale2;
};

// Feeds every notification of a simulated meter straight into the program's decoder. The tests
// then send commands and look at what the decoder stored, so both sides must agree on the format.
class SimulatedMeterDecoder : public ::testing::TestWithParam<ModelCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_program.dir.isValid());
        m_data = m_program.data;

        SimulatedMeterOptions options;
        options.model = QString::fromLatin1(GetParam().model);
        options.seed = 11;
        options.mtu = 23; // the LE default: long reply lines are cut across notifications
        m_meter = std::make_unique<SimulatedMeter>(m_clock, options);
        // Pieces are passed on as they arrive, without joining them. Putting lines together again
        // is left to the decoder, which is part of what is tested.
        QObject::connect(m_meter.get(), &BleCentral::valueChanged,
                         [this](const QString&, const QString&, const QByteArray& value) {
                             m_data->update(value);
                         });
        m_meter->connectToDevice(SimulatedMeter::kAddress, [](const QString&) {});
        m_clock.advance(options.connectDelayMs);
        // An ASSERT in this callback leaves only the callback. The clock run below delivers the
        // answer, after which the power stream is on for the whole test.
        m_meter->subscribe(SimulatedMeter::kAddress, kService, kMeterCharacteristicUuid,
                           [](const QString& error) { ASSERT_EQ(error, QString()); });
        m_clock.advance(0);
    }
    // Sends the bytes as they are and then gives the meter 300 ms to answer, so a test can check
    // the decoder right after the call.
    void send(const QByteArray& frame) {
        m_meter->writeWithoutResponse(SimulatedMeter::kAddress, kService, kMeterCharacteristicUuid,
                                      frame, [](const QString&) {});
        m_clock.advance(300);
    }
    void sendCommand(const QString& command) { send(command.toUtf8() + "\r\n"); }

    ProgramOnFakes m_program;
    // Bound to the clock inside m_program, which must therefore be declared first. The meter is
    // declared last and destroyed first, while its clock and the decoder still exist.
    ManualClock& m_clock = m_program.clock;
    Data* m_data = nullptr;
    std::unique_ptr<SimulatedMeter> m_meter;
};

TEST_P(SimulatedMeterDecoder, QueriesFillTheIdentityAndTheModelsFullScales) {
    // Scales no model has, so even the default model must be reported to set them.
    Global::meter().fullScale0 = Global::meter().fullScale1 = Global::meter().fullScale2 = 1;
    for (const QString& command :
         {Command::queryModel, Command::queryRange, Command::queryWavelength,
          Command::queryTemperature, Command::queryHardwareVersion, Command::queryFirmwareVersion,
          Command::querySerialNumber, Command::queryParameters})
        sendCommand(command);

    EXPECT_EQ(m_data->model, QString::fromLatin1(GetParam().model));
    EXPECT_EQ(Global::meter().fullScale0, GetParam().fullScale0);
    EXPECT_EQ(Global::meter().fullScale1, GetParam().fullScale1);
    EXPECT_EQ(Global::meter().fullScale2, GetParam().fullScale2);
    EXPECT_FALSE(m_data->hwVersion.isEmpty());
    EXPECT_FALSE(m_data->fwVersion.isEmpty());
    EXPECT_FALSE(m_data->serialNumber.isEmpty());
    EXPECT_TRUE(m_data->temperatureText.endsWith(QStringLiteral(" \u00B0C")))
        << m_data->temperatureText.toStdString();
    // The range and wavelength a new meter starts with. The wavelength index counts from 400 nm,
    // so 450 nm gives 50.
    EXPECT_EQ(m_data->rangeCode, QStringLiteral("3"));
    EXPECT_EQ(Global::meter().waveLengthIndex, 50);
    for (const QString* value :
         {&m_data->valueFA, &m_data->valueFB, &m_data->valueFC, &m_data->valueFD, &m_data->valueFE,
          &m_data->valueFF, &m_data->valueFG})
        EXPECT_FALSE(value->isEmpty());
}

// A range or parameter change is answered by the meter itself, so the record follows without a
// query. A wavelength change is silent and must be asked for: 1064 nm then gives index 664.
TEST_P(SimulatedMeterDecoder, RangeAndWavelengthChangesReachTheRecord) {
    sendCommand(Command::setRange(1));
    EXPECT_EQ(m_data->rangeCode, QStringLiteral("1"));
    sendCommand(Command::setWavelength(1064));
    sendCommand(Command::queryWavelength);
    EXPECT_EQ(Global::meter().waveLengthIndex, 664);
    sendCommand(Command::setParameter('D', QStringLiteral("0.75")));
    EXPECT_EQ(m_data->valueFD, QStringLiteral("0.75"));
}

TEST_P(SimulatedMeterDecoder, CalibrationLinesSplitAcrossNotificationsAreJoined) {
    sendCommand(Command::readCalibration);
    const QStringList rows = m_data->calibrateData.split(QStringLiteral("\r\n"));
    // At least three rows, plus the empty part that splitting leaves after the last line end. The
    // loop below stops one short to skip that part.
    ASSERT_GE(rows.size(), 4) << m_data->calibrateData.toStdString();
    EXPECT_TRUE(m_data->calibrateData.endsWith(QStringLiteral("\r\n")));
    bool anyLongRow = false;
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].isEmpty());
        EXPECT_FALSE(rows[i].contains(u'\r') || rows[i].contains(u'\n'));
        // The four extra bytes are the "CC" in front of each row on the link and the line end
        // after it. With an MTU of 23 a notification holds 20 bytes, so a row of 17 characters is
        // already cut.
        anyLongRow = anyLongRow || rows[i].size() + 4 > m_meter->notificationBytes();
    }
    // Without a row longer than one notification, the test would pass without any joining having
    // taken place.
    EXPECT_TRUE(anyLongRow);

    // What the calibration screen writes back is what the meter reads out next time.
    const QString table = QStringLiteral("T2,V9\r\n0450,1.0000,1.0000,1.0000\r\n"
                                         "0980,1.2104,1.2090,1.2098\r\n");
    send(Command::writeCalibration(table).toUtf8());
    // Emptied so that the comparison sees only what the second read-out delivered.
    m_data->calibrateData.clear();
    sendCommand(Command::readCalibration);
    EXPECT_EQ(m_data->calibrateData, table);
}

// Nothing more is sent after the model and range are known. The stream started in SetUp has to
// move the readout by itself during the 5000 ms.
TEST_P(SimulatedMeterDecoder, PowerLinesReachTheReadoutOnceTheRangeIsKnown) {
    sendCommand(Command::queryModel);
    sendCommand(Command::setRange(0));
    m_clock.advance(5000);
    EXPECT_GT(m_data->avgCount, 40);
    EXPECT_NE(Global::meter().powerDisplay, QStringLiteral("---- "));
    EXPECT_GT(m_data->progressValue, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Simulated, SimulatedMeterDecoder,
                         ::testing::Values(ModelCase{"RZA-10H", 100, 1000, 10000},
                                           ModelCase{"RZA-20H", 200, 2000, 20000},
                                           ModelCase{"RZA-40H", 400, 4000, 40000}),
                         [](const auto& info) {
                             std::string name = info.param.model;
                             // Test names may not contain a dash, so "RZA-10H" becomes "RZA10H".
                             std::erase(name, '-');
                             return name;
                         });
} // namespace

// INSTrument with two meters: a client lists them, selects one by name or number, and its
// queries and settings reach that meter alone; a removed meter hands the client back to the
// first.
#include "ble_manage.h"
#include "derived_channels.h"
#include "global.h"
#include "meter_set.h"
#include "program_on_fakes.h"
#include "scpi_instruments.h"
#include "scpi_session.h"
#include "screen_registry.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
// Both the fake central's notifications and its recorded writes are keyed by these addresses, so a
// test can feed one meter and check what was sent to the other.
const QString kFirst = QStringLiteral("C8:47:8C:00:00:01");
const QString kSecond = QStringLiteral("C8:47:8C:00:00:02");

// Two connected meters behind one SCPI session. Readings enter through `notify`, replies are
// collected in `replies`, and settings come out in the fake central's write log. Time moves only
// when a test advances the manual clock.
class TwoMeters : public ::testing::Test {
protected:
    // The devices must be known to the central before anything connects to them. The first meter
    // is connected through the program's own manager, the second through `meters->add`, which
    // gives the order METER1, METER2. The instruments get a null channel list here, so only meters
    // are listed.
    void SetUp() override {
        program.central.addDevice(FakeCentral::meter(kFirst));
        program.central.addDevice(FakeCentral::meter(kSecond));
        meters = std::make_unique<MeterSet>(
            *program.core,
            InstrumentPorts{program.clock, program.store, program.central, program.notifier},
            InstrumentCore::Places{program.dir.path(), QStringLiteral("test")});
        program.bleManager->connectDevice(kFirst);
        ASSERT_EQ(meters->add(kSecond), MeterSet::AddResult::Added);
        program.clock.advance(400);
        notify(kFirst, "RA0");
        notify(kSecond, "RA0");
        instruments = std::make_unique<ScpiInstruments>(*meters, nullptr, program.clock);
        session = std::make_unique<ScpiSession>(*instruments, QByteArray());
        QObject::connect(session.get(), &ScpiSession::reply,
                         [this](const QByteArray& line) { replies.append(line.trimmed()); });
    }
    // Reverse order of construction: the session was built on the instruments and the instruments
    // on the meter set, so each goes before what it refers to. The two global resets keep state
    // from leaking into the next test.
    void TearDown() override {
        session.reset();
        instruments.reset();
        meters.reset();
        ScreenRegistry::reset();
        Global::reset();
    }
    void notify(const QString& address, const QByteArray& line) {
        program.central.notify(address, kMeterCharacteristicUuid, line + "\r\n");
    }
    // The reply to `query`.
    QByteArray ask(const QByteArray& query) {
        // Dropping earlier replies makes index 0 the answer to this query. With no reply at all,
        // `value(0)` yields an empty array instead of failing, and the comparison in the test
        // reports it.
        replies.clear();
        session->receive(query);
        return replies.value(0);
    }
    // The commands written to `address` since the link's own queries.
    [[nodiscard]] QStringList writtenTo(const QString& address) const {
        // Nothing is cleared here: the list holds every write still in the log for that address,
        // so a test looking for new writes compares sizes before and after.
        QStringList texts;
        for (const FakeCentral::Write& write : program.central.writes)
            if (write.address == address)
                texts << QString::fromUtf8(write.bytes).trimmed();
        return texts;
    }

    // Writes go through the link, so they land in `program.central.writes` under the address of
    // their meter, where `writtenTo` finds them.
    ProgramOnFakes program{ProgramOnFakes::Writes::ThroughLink};
    std::unique_ptr<MeterSet> meters;
    std::unique_ptr<ScpiInstruments> instruments;
    std::unique_ptr<ScpiSession> session;
    QList<QByteArray> replies;
};

TEST_F(TwoMeters, TheCatalogueNamesEveryMeter) {
    EXPECT_EQ(ask("INST:CAT?"), R"("METER1","METER2")");
    EXPECT_EQ(ask("INSTrument:CATalog:FULL?"), R"("METER1",1,"METER2",2)");
    EXPECT_EQ(ask("INST?"), "METER1");
    EXPECT_EQ(ask("INST:NSEL?"), "1");
}

// `name` becomes the suffix of the generated test's name, so it must be unique in its suite and
// hold only letters and digits.
struct Selection {
    const char* name;
    QByteArray command;
};

class Selecting : public TwoMeters, public ::testing::WithParamInterface<Selection> {};

TEST_P(Selecting, ReadsAndSetsTheSelectedMeterOnly) {
    notify(kFirst, "PO1.50");
    notify(kSecond, "PO2.50");
    session->receive(GetParam().command);
    EXPECT_EQ(ask("INST:SEL?"), "METER2");
    EXPECT_EQ(ask("INST:NSEL?"), "2");
    EXPECT_EQ(ask("SYST:ERR?"), R"(0,"No error")");
    // A value neither meter has sent before, so a stale reading or the first meter's 1.50 would
    // show. The reply is a thousandth of the number sent: 2.75 gives 2.750000E-03.
    notify(kSecond, "PO2.75");
    EXPECT_EQ(ask("FETC?"), "2.750000E-03");
    // The first meter may already have writes from connecting, so the test requires an unchanged
    // count, not an empty list.
    const qsizetype firstBefore = writtenTo(kFirst).size();
    session->receive("SENS:WAV 633");
    // The clock has to move before the log is checked. The wavelength arrives padded to four
    // digits: 633 becomes SWA0633.
    program.clock.advance(100);
    EXPECT_TRUE(writtenTo(kSecond).contains(QStringLiteral("SWA0633")))
        << writtenTo(kSecond).join(' ').toStdString();
    EXPECT_EQ(writtenTo(kFirst).size(), firstBefore);
    // Back to the first: its own reading again.
    session->receive("INST:NSEL 1");
    notify(kFirst, "PO1.25");
    EXPECT_EQ(ask("FETC?"), "1.250000E-03");
}

// The three forms also cover the short header without SEL and lower case for both the header and
// the name.
INSTANTIATE_TEST_SUITE_P(ByNameOrNumber, Selecting,
                         ::testing::Values(Selection{"Name", "INST:SEL METER2"},
                                           Selection{"ShortName", "inst meter2"},
                                           Selection{"Number", "INSTrument:NSELect 2"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadSelection {
    const char* name;
    QByteArray command;
    QByteArray error;
};

class BadSelecting : public TwoMeters, public ::testing::WithParamInterface<BadSelection> {};

// A refused selection must do two things: queue its specific error and leave METER1 selected.
TEST_P(BadSelecting, KeepsTheMeterAndSaysWhy) {
    session->receive(GetParam().command);
    EXPECT_EQ(ask("SYST:ERR?"), GetParam().error);
    EXPECT_EQ(ask("INST:NSEL?"), "1");
}

// The upper limit in the range error is the number of instruments, here 2. 1.5 lies within 1 to 2
// but is refused as not whole, hence -224 and not -222.
INSTANTIATE_TEST_SUITE_P(
    Refused, BadSelecting,
    ::testing::Values(
        BadSelection{"UnknownName", "INST:SEL METER5",
                     R"(-224,"Illegal parameter value;no meter METER5; INST:CAT? lists them")"},
        BadSelection{"NumberTooHigh", "INST:NSEL 3", R"(-222,"Data out of range;1 to 2")"},
        BadSelection{"NotWhole", "INST:NSEL 1.5",
                     R"(-224,"Illegal parameter value;a whole number")"},
        BadSelection{"NoName", "INST:SEL", R"(-109,"Missing parameter")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TwoMeters, ARemovedMeterHandsTheClientBackToTheFirst) {
    session->receive("INST:NSEL 2");
    // `remove` counts from 0 while INST:NSEL counts from 1, so index 1 is the selected METER2. The
    // very next query already finds the error queued.
    ASSERT_TRUE(meters->remove(1));
    EXPECT_EQ(ask("SYST:ERR?"),
              R"(-241,"Hardware missing;the selected instrument was removed; METER1 is selected")");
    EXPECT_EQ(ask("INST:CAT?"), R"("METER1")");
    notify(kFirst, "PO1.75");
    EXPECT_EQ(ask("FETC?"), "1.750000E-03");
}

// A channel derived from the two meters is an instrument too: its values, no settings.
class WithARatio : public TwoMeters {
protected:
    // The base class built its instruments without channels, so both objects are replaced. The old
    // session goes first because it refers to the old instruments, and the new one needs its own
    // reply connection.
    void SetUp() override {
        TwoMeters::SetUp();
        channels = std::make_unique<DerivedChannels>(*meters, program.clock, QStringLiteral("t"));
        // Meter indexes 0 and 1 are numerator and denominator: METER1 over METER2.
        ASSERT_EQ(channels->add({DerivedKind::Ratio, 0, 1, 20}), DerivedChannels::AddResult::Added);
        session.reset();
        instruments = std::make_unique<ScpiInstruments>(*meters, channels.get(), program.clock);
        session = std::make_unique<ScpiSession>(*instruments, QByteArray());
        QObject::connect(session.get(), &ScpiSession::reply,
                         [this](const QByteArray& line) { replies.append(line.trimmed()); });
    }
    // The channels were built on the meter set, so they go after the instruments and before the
    // base class drops the meters. Its repeated resets act on empty pointers and do nothing.
    void TearDown() override {
        session.reset();
        instruments.reset();
        channels.reset();
        TwoMeters::TearDown();
    }
    std::unique_ptr<DerivedChannels> channels;
};

TEST_F(WithARatio, IsListedSelectedAndReadButNotSet) {
    // Channels are numbered after the meters, so CHAN1 is 3.
    EXPECT_EQ(ask("INST:CAT:FULL?"), R"("METER1",1,"METER2",2,"CHAN1",3)");
    session->receive("INST:SEL CHAN1");
    EXPECT_EQ(ask("INST:NSEL?"), "3");
    EXPECT_EQ(ask("*IDN?"), "KORVA,DERIVED,ratio,0");
    notify(kFirst, "PO3.00");
    notify(kSecond, "PO1.50");
    // Separates the two pairs in time. The first pair would give 3.00 / 1.50 = 2, so a reply of
    // 2.5 proves the second was used.
    program.clock.advance(100);
    notify(kFirst, "PO3.00");
    notify(kSecond, "PO1.20");
    EXPECT_EQ(ask("FETC?"), "2.500000000E+00"); // 3.00 / 1.20, the latest pair
    EXPECT_EQ(ask("SYST:ERR?"), R"(0,"No error")");
    session->receive("SENS:WAV 633");
    EXPECT_EQ(ask("SYST:ERR?"), R"(-221,"Settings conflict;a derived channel has no such )"
                                R"(setting; INST:SEL METERn first")");
}

TEST_F(WithARatio, AnEndedChannelHandsTheClientBackToTheFirstMeter) {
    session->receive("INST:SEL CHAN1");
    // Index 0 counts among the channels alone, although the client knows this one as instrument 3.
    // Both meters stay listed afterwards.
    ASSERT_TRUE(channels->remove(0));
    EXPECT_EQ(ask("SYST:ERR?"),
              R"(-241,"Hardware missing;the selected instrument was removed; METER1 is selected")");
    EXPECT_EQ(ask("INST:CAT?"), R"("METER1","METER2")");
    EXPECT_EQ(ask("INST?"), "METER1");
}

} // namespace

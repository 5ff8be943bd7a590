// The derived channel's file: its header, one row per pair (with or without a value), the gap
// and the counts, owner-only, on the disk with the flush timer, kept while the folder fails, and
// never written over another file.
#include "derived_meters.h"
#include "l10n.h"

#include <QFileInfo>

namespace {

using namespace derived_test;

using K = DerivedKind;

// The script gives A/B = 2.000/1.000 = 2 at 0 ms, a pair without a ratio at 100 ms because B reads
// 0, two readings of A alone at 200 and 300 ms while B is lost, and 2.000/4.000 = 0.5 at 400 ms.
// The valueless pair and B's loss fall into one break, so the feed says lost and back once.
TEST_F(DerivedRecorderTest, TheFileHasTheHeaderOneRowPerPairTheGapAndTheCounts) {
    DerivedChannelRecorder recorder(K::Ratio, clock, tolerance(50), a.feed, b.feed);
    Heard heard;
    const ReadingFeed::Subscription subscription = recorder.readings().subscribe(heard);
    const DerivedChannelLog& log = openLog(recorder);
    script();
    // The clock does not move after this, so the last rows and the counts line must be on the disk
    // when finish() returns.
    recorder.finish();

    EXPECT_EQ(heard.events,
              (std::vector<std::string>{"start", "2@0", "lost", "back", "0.5@400", "end"}));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{name() + ".csv"});
    // The mask covers the group and other bits of QFile's permissions.
    EXPECT_EQ(QFileInfo(log.filePath()).permissions() & 0x0077, 0); // owner only
    // Each row's time is the start plus its elapsed time: 30.250 s + 0.400 s = 30.650 s. The pair
    // without a value keeps its row, with an empty value and the reason in the last column. The
    // counts agree: paired=3 is values=2 plus divisor_not_positive=1.
    EXPECT_EQ(readAll(log.filePath()),
              QByteArray("# KORVA Laser Power Meter derived channel\n"
                         "# program_version: 9.8.7\n"
                         "# started_utc: 2026-12-15T10:20:30.250Z\n"
                         "# channel: A/B\n"
                         "# unit:\n"
                         "# meter_a_serial_number: SN-A1\n"
                         "# meter_a_label: beam in\n"
                         "# meter_b_serial_number: SN B2\n"
                         "# meter_b_label: reference\n"
                         "# pairing_tolerance_ms: 50\n"
                         "time_utc,elapsed_s,value,unit,delta_ms,a_power_mW,b_power_mW,no_value\n"
                         "2026-12-15T10:20:30.250Z,0.000,2,,0,2.000,1.000,\n"
                         "2026-12-15T10:20:30.350Z,0.100,,,0,2.000,0.000,divisor_not_positive\n"
                         "# gap: meter B stopped; 2 readings of A unpaired\n"
                         "2026-12-15T10:20:30.650Z,0.400,0.5,,0,2.000,4.000,\n"
                         "# counts: paired=3 unpaired_a=2 unpaired_b=0 values=2 invalid_reading=0 "
                         "divisor_not_positive=1 ratio_not_positive=0 not_finite=0 "
                         "tolerance_ms=50\n"));
    EXPECT_TRUE(told.isEmpty());
}

TEST_F(DerivedRecorderTest, RowsReachTheDiskOnTheFlushTimer) {
    DerivedChannelRecorder recorder(K::RatioDb, clock, tolerance(50), a.feed, b.feed);
    const DerivedChannelLog& log = openLog(recorder);
    run(clock, a, b,
        {{0, Who::A, What::Start},
         {0, Who::B, What::Start},
         {0, Who::A, What::Read, "10"},
         {0, Who::B, What::Read, "1"}});
    // Made with the first row, which waits for the flush.
    EXPECT_EQ(readAll(log.filePath()), QByteArray());
    // readAll() also returns nothing for a file it cannot open, so this is what shows that the row
    // exists and is waiting.
    EXPECT_GT(log.pendingBytes(), 0);
    clock.advance(DerivedChannelLog::kFlushIntervalMs);
    EXPECT_EQ(log.pendingBytes(), 0);
    // 10 mW over 1 mW is 10·log10(10) = 10 dB. The row comes last because finish(), which adds the
    // counts, has not been called.
    EXPECT_TRUE(
        readAll(log.filePath()).endsWith("\n2026-12-15T10:20:30.250Z,0.000,10,dB,0,10,1,\n"));
}

TEST_F(DerivedRecorderTest, AnExistingFileOfTheSameNameIsNeverOverwritten) {
    // QFile::open() does not create folders, so the folder has to exist before the name can be
    // taken.
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString taken = folder() + "/" + name() + ".csv";
    QFile existing(taken);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("someone else's\n");
    existing.close();

    DerivedChannelRecorder recorder(K::Ratio, clock, tolerance(50), a.feed, b.feed);
    const DerivedChannelLog& log = openLog(recorder);
    script();
    recorder.finish();
    // The path is brought to forward slashes first, so that the comparison holds whichever
    // separators filePath() uses.
    EXPECT_EQ(QDir::fromNativeSeparators(log.filePath()), folder() + "/" + name() + "_2.csv");
    EXPECT_TRUE(readAll(log.filePath()).startsWith("# KORVA Laser Power Meter derived channel\n"));
    EXPECT_EQ(readAll(taken), QByteArray("someone else's\n"));
}

TEST_F(DerivedRecorderTest, AFailingFolderKeepsTheRowsAndSaysSoOnce) {
    QFile blocker(folder()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DerivedChannelRecorder recorder(K::Ratio, clock, tolerance(50), a.feed, b.feed);
    const DerivedChannelLog& log = openLog(recorder);
    script();
    // The script ends at 400 ms, so the log has until 3400 ms to try the blocked folder; the
    // failure is still told only once.
    clock.advance(3000);
    EXPECT_GT(log.pendingBytes(), 0);
    EXPECT_EQ(told, QStringList{S::current().recordingFailing()});

    // Only the blocking file goes away here; the log has to make the folder itself on a later try.
    ASSERT_TRUE(QFile::remove(folder()));
    clock.advance(1000);
    EXPECT_EQ(log.pendingBytes(), 0);
    EXPECT_EQ(told,
              (QStringList{S::current().recordingFailing(), S::current().recordingRestored()}));
    recorder.finish();
    const QByteArray text = readAll(log.filePath());
    EXPECT_TRUE(text.startsWith("# KORVA Laser Power Meter derived channel\n"));
    // The line break in the pattern leaves out the header's start time, so this counts rows only:
    // the script's three pairs, none lost or written twice by the retries.
    EXPECT_EQ(text.count("\n2026-"), 3);
    EXPECT_TRUE(text.endsWith("tolerance_ms=50\n"));
}

} // namespace

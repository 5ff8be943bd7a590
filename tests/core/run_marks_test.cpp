// Marks: one control call makes a numbered "# mark:" line of the session log with its time, keeps
// the mark for the charts of the run, and places it on the live curve where it was made; the
// reader finds it again at the same place.
#include "controls.h"
#include "data_fixture.h"
#include "l10n.h"
#include "session_log_reader.h"

namespace {

// ---- The texts a mark takes ---------------------------------------------------------------

struct TextCase {
    const char* name;
    QString text;
    bool refused;  // by the API and the command line
    QString clean; // what Controls::addMark writes of it anyway
    friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

class MarkTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(MarkTexts, RefuseOrMendWhatWouldBreakTheLogLine) {
    const TextCase& c = GetParam();
    EXPECT_EQ(!run_marks::textProblem(c.text).isEmpty(), c.refused);
    EXPECT_EQ(run_marks::cleanText(c.text), c.clean);
}

const QString k200 = QString(200, QLatin1Char('x'));

INSTANTIATE_TEST_SUITE_P(
    Table, MarkTexts,
    ::testing::Values(
        TextCase{"Plain", QStringLiteral("beam A"), false, QStringLiteral("beam A")},
        TextCase{"Untitled", QString(), false, QString()},
        TextCase{"SpacesAtTheEnds", QStringLiteral("  beam A "), false, QStringLiteral("beam A")},
        TextCase{"Chinese", QStringLiteral("光束 A 已对准"), false,
                 QStringLiteral("光束 A 已对准")},
        TextCase{"LineFeed", QStringLiteral("one\ntwo"), true, QStringLiteral("one two")},
        TextCase{"CarriageReturn", QStringLiteral("one\rtwo"), true, QStringLiteral("one two")},
        TextCase{"Bell", QStringLiteral("a\u0007b"), true, QStringLiteral("a b")},
        TextCase{"UnicodeLineSeparator", QStringLiteral("a\u2028b"), true, QStringLiteral("a b")},
        TextCase{"AtTheLimit", k200, false, k200},
        TextCase{"OverTheLimit", k200 + QLatin1Char('y'), true, k200},
        TextCase{"LimitAfterTrimming", QStringLiteral("  ") + k200 + QStringLiteral("  "), false,
                 k200},
        // A cut never leaves half of a character outside the Basic Plane.
        TextCase{"CutBeforeASurrogatePair", QString(199, QLatin1Char('x')) + QStringLiteral("😀z"),
                 true, QString(199, QLatin1Char('x'))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MarkLogText, MarkAndANumberIsAnUntitledMarkAnythingElseAText) {
    const RunMark untitled = run_marks::fromLogText(QStringLiteral("Mark 12"), 3);
    EXPECT_EQ(untitled.number, 12);
    EXPECT_TRUE(untitled.text.isEmpty());
    EXPECT_EQ(untitled.logText(), QStringLiteral("Mark 12"));
    for (const QString& text : {QStringLiteral("Mark 0"), QStringLiteral("Mark 2b"),
                                QStringLiteral("Mark"), QStringLiteral("beam A")}) {
        const RunMark mark = run_marks::fromLogText(text, 3);
        EXPECT_EQ(mark.number, 3) << text.toStdString();
        EXPECT_EQ(mark.text, text);
    }
    S::load(QStringLiteral("zh"));
    EXPECT_EQ(untitled.label(), QStringLiteral("标记 12"));
    EXPECT_EQ(untitled.logText(), QStringLiteral("Mark 12")); // the file stays English
    S::load(QStringLiteral("en"));
    EXPECT_EQ(untitled.label(), QStringLiteral("Mark 12"));
}

TEST(RunMarksBound, KeepsTheNewestAndNumbersOn) {
    RunMarks marks;
    for (qsizetype i = 0; i < RunMarks::kMaxMarks + 5; ++i)
        marks.add({});
    ASSERT_EQ(marks.all().size(), RunMarks::kMaxMarks);
    EXPECT_EQ(marks.all().first().number, 6);
    EXPECT_EQ(marks.all().last().number, RunMarks::kMaxMarks + 5);
    marks.clear();
    EXPECT_EQ(marks.add({}).number, 1);
}

// ---- Marks of a run -------------------------------------------------------------------------

class Marks : public SessionDataFixture {
protected:
    void SetUp() override {
        SessionDataFixture::SetUp();
        const auto wall = [this] { return kStartUtc + clock.now(); };
        data->setWallClock(wall);
        sessions->setWallClock(wall);
        feedLine("RA3");
        showScreen(ChartPageIndex);
    }
    void TearDown() override {
        // The program stamps the session log's last line as it goes, after this fixture: its
        // clock must not call back into the fixture then.
        data->setWallClock([] { return kStartUtc; });
        sessions->setWallClock([] { return kStartUtc; });
        SessionDataFixture::TearDown();
    }
    // `count` readings 100 ms apart.
    void readings(int count) {
        for (int i = 0; i < count; ++i) {
            feedLine("PO12.5");
            clock.advance(100);
        }
    }
    static constexpr qint64 kStartUtc = 1797330030250; // 2026-12-15T10:20:30.250Z
    Controls& controls = *program.controls;
};

TEST_F(Marks, AreNumberedLinesOfTheSessionLogWithTheirTime) {
    const RunMark first = controls.addMark(); // before the run's first reading: in the header
    readings(3);
    const int rebuilds = screen.rebuilds;
    const RunMark second = controls.addMark(QStringLiteral("beam A"));
    EXPECT_GT(screen.rebuilds, rebuilds); // the charts redraw with it
    readings(2);
    const RunMark third = controls.addMark(QStringLiteral("bad\ntext\u0001 (at noon)"));
    const RunMark fourth = controls.addMark();
    readings(1);
    // The command line's --note is a mark too; its line keeps the key it always had.
    const RunMark fifth = controls.addNote(QStringLiteral("beam B"));
    data->endMeasurementRun();

    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(fourth.number, 4);
    EXPECT_EQ(fifth.number, 5);
    EXPECT_EQ(second.readings, 3u);
    EXPECT_DOUBLE_EQ(second.elapsedS, 0.3);
    const QByteArray log = runs().value(0);
    for (const char* line : {"\n# mark: Mark 1 (at 2026-12-15T10:20:30.250Z)\ntime_utc,",
                             "\n# mark: beam A (at 2026-12-15T10:20:30.550Z)\n2026-",
                             "\n# mark: bad text  (at noon) (at 2026-12-15T10:20:30.750Z)\n"
                             "# mark: Mark 4 (at 2026-12-15T10:20:30.750Z)\n2026-",
                             "\n# note: beam B (at 2026-12-15T10:20:30.850Z)\n"})
        EXPECT_TRUE(log.contains(line)) << line << " not in\n" << log.toStdString();
    EXPECT_EQ(third.text, QStringLiteral("bad text  (at noon)"));

    // Clear starts a new run, whose marks count from 1 again.
    controls.clearStatisticsAndChart();
    EXPECT_TRUE(data->marks().isEmpty());
    EXPECT_EQ(controls.addMark().number, 1);
}

// What the reader finds in the file is what the run's charts showed.
TEST_F(Marks, TheReaderFindsThemWhereTheyWereMade) {
    controls.addMark(QStringLiteral("before"));
    clock.advance(40);
    readings(10);
    clock.advance(30); // between two rows
    controls.addMark();
    readings(5);
    controls.setHold(true);
    readings(20); // held: not recorded
    controls.addMark(QStringLiteral("in the hold"));
    clock.advance(1000);
    controls.setHold(false);
    readings(2);
    clock.advance(250);
    controls.addMark(QStringLiteral("after the last row"));
    const QList<RunMark> made = data->marks().all();
    data->endMeasurementRun();

    const QDir folder(dir.filePath(QStringLiteral("sessions")));
    const LoadedSession loaded =
        readSessionLog(folder.filePath(folder.entryList(QDir::Files).value(0)));
    ASSERT_TRUE(loaded.usable);
    const QList<RunMark>& read = loaded.marks.all();
    ASSERT_EQ(read.size(), made.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].number, made[i].number);
        EXPECT_EQ(read[i].text, made[i].text);
        EXPECT_EQ(read[i].utcMs, made[i].utcMs);
        EXPECT_NEAR(read[i].elapsedS, made[i].elapsedS, 1e-3);
    }
}

// The live curve places its points by count: a mark stays on the reading it followed as the
// curve scrolls, and leaves with it.
TEST_F(Marks, SitOnTheLiveCurveWhereTheyWereMadeAndScrollWithIt) {
    ASSERT_FALSE(Global::meter().isAccumulate);
    readings(50);
    controls.addMark(QStringLiteral("here"));
    const QList<QPointF>& points = data->lisenedPoints.points;
    ASSERT_EQ(points.size(), 50);
    ASSERT_EQ(data->lisenedPoints.marks.size(), 1);
    EXPECT_DOUBLE_EQ(data->lisenedPoints.marks[0].x, points[49].x());
    EXPECT_EQ(data->lisenedPoints.marks[0].mark.text, QStringLiteral("here"));

    // 170 more: the curve is full and has scrolled 22 points to the left.
    readings(170);
    ASSERT_EQ(points.size(), Global::meter().pointCount - 2);
    ASSERT_EQ(data->lisenedPoints.marks.size(), 1);
    EXPECT_NEAR(data->lisenedPoints.marks[0].x, points[49 - 22].x(), 1e-9);
    readings(50);
    EXPECT_TRUE(data->lisenedPoints.marks.isEmpty());
    EXPECT_EQ(data->marks().all().size(), 1); // still the run's: the frozen view shows it
}

TEST_F(Marks, StayOnTheirReadingWhenAccumulateHalvesTheCurve) {
    Global::meter().isAccumulate = true;
    readings(300);
    controls.addMark();
    const double before = data->lisenedPoints.marks.value(0).x;
    EXPECT_NEAR(before, data->lisenedPoints.points[299].x(), 1e-9);
    // The record halves at 800 points: every point is then the mean of two readings.
    readings(600);
    ASSERT_EQ(Global::meter().combinPowerCount, 2);
    ASSERT_EQ(data->lisenedPoints.marks.size(), 1);
    // Reading 300 is in the 150th mean, within a point's width.
    const QList<QPointF>& points = data->lisenedPoints.points;
    EXPECT_NEAR(data->lisenedPoints.marks[0].x, points[149].x(), points[1].x() - points[0].x());
}

} // namespace

// The one reading event: made once per accepted reading, stamped once, heard through one feed,
// and written under one schema by every output.
#include "data_fixture.h"
#include "reading_feed.h"
#include "reading_schema.h"
#include "session_log_format.h"

#include <QJsonDocument>
#include <cmath>

namespace {

// ---- The feed -----------------------------------------------------------------------------

TEST(ReadingFeed, TellsSubscribersInOrderUntilTheirSubscriptionEnds) {
    ReadingFeed feed;
    QStringList heard;
    // Declared ahead of the first subscription because that subscriber's callback refers to it.
    ReadingFeed::Subscription second;
    ReadingFeed::Subscription first = feed.subscribe([&](const Reading& r) {
        heard << QStringLiteral("first %1").arg(r.sequence);
        // A subscriber may end another's subscription while it is told: that one is skipped.
        if (r.sequence == 2)
            second.reset();
    });
    second = feed.subscribe(
        [&](const Reading& r) { heard << QStringLiteral("second %1").arg(r.sequence); });
    Reading reading;
    reading.sequence = 1;
    feed.publish(reading);
    reading.sequence = 2;
    // The first subscriber ends the second subscription before the second one's turn, so "second
    // 2" is never heard.
    feed.publish(reading);
    // With both subscriptions ended, the third reading reaches nobody.
    first.reset();
    reading.sequence = 3;
    feed.publish(reading);
    EXPECT_EQ(heard, (QStringList{"first 1", "second 1", "first 2"}));
}

TEST(ReadingFeed, ASubscriptionMayOutliveItsFeed) {
    ReadingFeed::Subscription subscription;
    {
        ReadingFeed feed;
        // The feed is destroyed at the end of this block while the subscription lives on.
        subscription = feed.subscribe([](const Reading&) {});
    }
    subscription.reset(); // no crash, nothing to do
    SUCCEED();
}

// ---- One value, one stamp -----------------------------------------------------------------

class OneReading : public SessionDataFixture {
protected:
    void SetUp() override {
        SessionDataFixture::SetUp();
        // Each reading of the wall clock gives a later millisecond: anything that stamps a
        // reading twice shows.
        const auto wall = [this] { return kStartUtc + wallReads++; };
        data->setWallClock(wall);
        sessions->setWallClock(wall);
        heard = data->readings().subscribe([this](const Reading& r) { readings.push_back(r); });
        feedLine("RA3");
        feedLine("WA0650");
    }
    void TearDown() override {
        // The program stamps the session log's last line as it goes, after this fixture: its
        // clock must not call back into the fixture then.
        data->setWallClock([] { return kStartUtc; });
        sessions->setWallClock([] { return kStartUtc; });
        SessionDataFixture::TearDown();
    }
    // The session log's reading rows, split into fields.
    [[nodiscard]] QList<QList<QByteArray>> rows() const {
        QList<QList<QByteArray>> result;
        for (const QByteArray& line : runs().value(0).split('\n'))
            if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith("time_utc"))
                result << line.split(',');
        return result;
    }
    static constexpr qint64 kStartUtc = 1797330030250;
    qint64 wallReads = 0;
    std::vector<Reading> readings;
    ReadingFeed::Subscription heard;
};

TEST_F(OneReading, EveryOutputCarriesTheSameStamps) {
    for (int i = 0; i < 20; ++i) {
        feedLine("PO" + QByteArray::number(10 + i) + ".25");
        // The steady clock moves 7 ms per reading, so each reading has its own elapsed time.
        clock.advance(7);
    }
    data->endMeasurementRun();
    const QList<QList<QByteArray>> fileRows = rows();
    ASSERT_EQ(fileRows.size(), 20);
    ASSERT_EQ(readings.size(), 20u);
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Reading& r = readings[i];
        // The sequence starts at 1 while the elapsed time starts at 0: the third reading has
        // sequence 3 and 14 ms.
        EXPECT_EQ(r.sequence, i + 1);
        EXPECT_EQ(r.elapsedMs, qint64(i) * 7);
        // The CSV of the headless output and the JSON of the API, its stream and MQTT.
        QByteArray csv;
        reading_schema::appendCsvRow(csv, r, reading_schema::correctedColumns());
        const QList<QByteArray> csvFields = csv.trimmed().split(',');
        const QJsonObject json = reading_schema::json(r);
        const QByteArray jsonUtc = json.value(QStringLiteral("time_utc")).toString().toLatin1();
        const double jsonElapsed = json.value(QStringLiteral("elapsed_s")).toDouble();
        SCOPED_TRACE(i);
        // Field 0 is the UTC time and field 1 the elapsed seconds. Log and CSV are compared as
        // bytes, so the formatting has to agree too.
        EXPECT_EQ(fileRows[qsizetype(i)][0], csvFields[0]);
        EXPECT_EQ(fileRows[qsizetype(i)][1], csvFields[1]);
        EXPECT_EQ(fileRows[qsizetype(i)][0], jsonUtc);
        // JSON carries the elapsed time as a number, so the field is converted before comparing.
        EXPECT_EQ(fileRows[qsizetype(i)][1].toDouble(), jsonElapsed);
    }
}

TEST_F(OneReading, TheSequenceCountsWithinTheRunAndARunStartsAgainAtZero) {
    feedLine("PO1");
    clock.advance(500);
    feedLine("PO2");
    data->clearChartData(); // Clear: a new run
    clock.advance(300);
    feedLine("PO3");
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[1].run, readings[0].run);
    EXPECT_EQ(readings[2].run, readings[0].run + 1);
    EXPECT_EQ(readings[2].sequence, 1u);
    // Elapsed time restarts at Clear: that came at 500 ms and this reading at 800 ms, which leaves
    // 300.
    EXPECT_EQ(readings[2].elapsedMs, 300);
}

// ---- Readings beyond the finite numbers ---------------------------------------------------

struct HugeCase {
    const char* name;
    double factor;
    // How many of the four replies fed by the test become readings.
    qsizetype accepted;
};

class HugeReadings : public OneReading, public ::testing::WithParamInterface<HugeCase> {};

TEST_P(HugeReadings, NeverPutInfinityOrNanAnywhere) {
    const HugeCase& c = GetParam();
    ASSERT_TRUE(data->setCorrectionFactor(c.factor));
    feedLine("PO1e308");
    feedLine("PO0");
    feedLine("PO-1e308");
    feedLine("PO1e308");
    EXPECT_EQ(qsizetype(readings.size()), c.accepted);
    if (c.accepted < 4) {
        EXPECT_TRUE(console.contains(QStringLiteral("beyond any number")));
    }

    const StabilitySummary run = program.figures->stability().run();
    const StabilitySummary window = program.figures->windowStabilityNow();
    for (const double figure : {data->avgPower, run.mean, run.standardDeviation, run.peakToPeak,
                                window.mean, window.standardDeviation, window.peakToPeak})
        EXPECT_TRUE(std::isfinite(figure)) << figure;
    for (const QString& text : {data->avgPowerText, data->minPowerText, data->maxPowerText,
                                Global::meter().powerDisplay}) {
        EXPECT_FALSE(text.contains(QStringLiteral("inf")) || text.contains(QStringLiteral("nan")))
            << text.toStdString();
        EXPECT_LE(text.size(), 12) << text.toStdString();
    }
    for (const Reading& r : readings) {
        const QByteArray json = QJsonDocument(reading_schema::json(r)).toJson();
        EXPECT_FALSE(json.contains("inf") || json.contains("nan") || json.contains("null"));
    }
    data->endMeasurementRun();
    const QByteArray file = runs().value(0);
    EXPECT_FALSE(file.contains("inf") || file.contains("nan"));
}

INSTANTIATE_TEST_SUITE_P(Factors, HugeReadings,
                         ::testing::Values(HugeCase{"FactorOne", 1.0, 4},
                                           HugeCase{"FactorTen", 10.0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

#pragma once
// Two meters' feeds driven on the manual clock for a derived channel, what the channel's own feed
// says, and a fixture with its log in a temporary session folder.
#include "console_capture.h"
#include "derived_channel_recorder.h"
#include "manual_clock.h"
#include "reading_maker.h"
#include "recording_health.h"
#include "session_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace derived_test {

// 2026-12-15T10:20:30.250Z
inline constexpr qint64 kStartUtc = 1797330030250;

// One meter's feed, publishing as the measurement record does: readings stamped on the clock as
// they are handed over, elapsed from the run's start.
struct Meter {
    ReadingFeed feed;
    qint64 runStartMs = 0;
    quint64 run = 0;
    quint64 sequence = 0;

    void start(const ManualClock& clock) {
        runStartMs = clock.now();
        ++run;
        sequence = 0;
        feed.publishRunStarted(run, MeterIdentity{}, 1064);
    }
    void read(const ManualClock& clock, const char* payload) {
        Reading reading = makeTestReading(QString::fromLatin1(payload), QStringLiteral("3"), 1064,
                                          1.0, kStartUtc + clock.now(), clock.now() - runStartMs);
        reading.run = run;
        reading.sequence = ++sequence;
        feed.publish(reading);
    }
    void news(const ManualClock& clock, LinkNews::Kind kind) {
        feed.publishLinkNews(LinkNews{kind, 0, kStartUtc + clock.now()});
    }
};

// What the channel's feed said, in order: "start", "lost", "back", "end" and each reading as
// "<payload>@<elapsed ms>".
struct Heard final : ReadingSubscriber {
    void onReading(const Reading& reading) override {
        EXPECT_EQ(reading.run, 1u);
        EXPECT_EQ(reading.sequence, ++readings);
        EXPECT_EQ(reading.correctionFactor, 1.0);
        EXPECT_EQ(reading.powerMw, reading.rawMw);
        EXPECT_EQ(reading.powerMw, reading.payload.toDouble());
        events.push_back(reading.payload.toStdString() + "@" + std::to_string(reading.elapsedMs));
    }
    void onRunStarted(quint64 run, const MeterIdentity&, int) override {
        EXPECT_EQ(run, 1u);
        events.emplace_back("start");
    }
    void onRunEnded() override { events.emplace_back("end"); }
    void onLinkNews(const LinkNews& news) override {
        events.emplace_back(news.kind == LinkNews::Kind::Lost ? "lost" : "back");
    }
    std::vector<std::string> events;
    quint64 readings = 0;
};

enum class Who { A, B };
enum class What { Start, Read, Lost, Back, End };
struct Step {
    qint64 at; // on the test's clock
    Who who;
    What what;
    const char* payload = "";
};

inline std::vector<Step> every(Who who, qint64 fromMs, qint64 toMs, qint64 stepMs,
                               const char* payload) {
    std::vector<Step> steps;
    for (qint64 ms = fromMs; ms <= toMs; ms += stepMs)
        steps.push_back({ms, who, What::Read, payload});
    return steps;
}
// Both runs start at 0; then the lists in time order, the earlier list first at equal times
// (so A's reading is handed over before B's of the same time).
inline std::vector<Step> script(std::initializer_list<std::vector<Step>> lists) {
    std::vector<Step> steps{{0, Who::A, What::Start}, {0, Who::B, What::Start}};
    for (const std::vector<Step>& list : lists)
        steps.insert(steps.end(), list.begin(), list.end());
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& x, const Step& y) { return x.at < y.at; });
    return steps;
}
// "<payload>@<ms>" for readings of the channel every `stepMs`.
inline std::vector<std::string> values(const char* payload, qint64 fromMs, qint64 toMs,
                                       qint64 stepMs) {
    std::vector<std::string> out;
    for (qint64 ms = fromMs; ms <= toMs; ms += stepMs)
        out.push_back(std::string(payload) + "@" + std::to_string(ms));
    return out;
}
inline std::vector<std::string> events(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out{"start"};
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    out.emplace_back("end");
    return out;
}

inline ReadingPairer::Options tolerance(qint64 ms) {
    ReadingPairer::Options options;
    options.toleranceMs = ms;
    return options;
}

inline void run(ManualClock& clock, Meter& a, Meter& b, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        clock.advance(step.at - clock.now());
        Meter& meter = step.who == Who::A ? a : b;
        switch (step.what) {
        case What::Start:
            meter.start(clock);
            break;
        case What::Read:
            meter.read(clock, step.payload);
            break;
        case What::Lost:
            meter.news(clock, LinkNews::Kind::Lost);
            break;
        case What::Back:
            meter.news(clock, LinkNews::Kind::Back);
            break;
        case What::End:
            meter.feed.publishRunEnded();
            break;
        }
    }
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DerivedRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    [[nodiscard]] QString folder() const { return dir.filePath(QStringLiteral("sessions")); }
    [[nodiscard]] static QString name() {
        return QDateTime::fromMSecsSinceEpoch(kStartUtc).toString(u"yyyy-MM-dd_HH-mm-ss") +
               QStringLiteral("_SN-A1_ratio_SN_B2");
    }
    DerivedChannelLog& openLog(DerivedChannelRecorder& recorder) {
        return recorder.openLog({folder(),
                                 QStringLiteral("9.8.7"),
                                 {QStringLiteral("SN-A1"), QStringLiteral("beam in")},
                                 {QStringLiteral("SN B2"), QStringLiteral("reference")},
                                 kStartUtc,
                                 &health});
    }
    // A pair, a pair without a value, B lost while A reads on, and B back.
    void script() {
        run(clock, a, b,
            {{0, Who::A, What::Start},
             {0, Who::B, What::Start},
             {0, Who::A, What::Read, "2.000"},
             {0, Who::B, What::Read, "1.000"},
             {100, Who::A, What::Read, "2.000"},
             {100, Who::B, What::Read, "0.000"},
             {150, Who::B, What::Lost},
             {200, Who::A, What::Read, "2.000"},
             {300, Who::A, What::Read, "2.000"},
             {350, Who::B, What::Back},
             {400, Who::A, What::Read, "2.000"},
             {400, Who::B, What::Read, "4.000"}});
    }

    ConsoleCapture console;
    QTemporaryDir dir;
    ManualClock clock;
    QStringList told;
    RecordingHealth health{[this](const QString& text) { told << text; }};
    Meter a;
    Meter b;
};

} // namespace derived_test

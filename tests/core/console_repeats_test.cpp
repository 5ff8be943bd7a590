// The console's repeat summaries: a line that comes many times a second is shown a few times,
// then summed up once per window with its count.
#include "console_repeats.h"

#include <gtest/gtest.h>

namespace {
using Line = ConsoleRepeats::Line;

class Repeats : public ::testing::Test {
protected:
    // The lines printed for `count` messages "could not write: keeping N bytes", one per ms.
    QList<Line> flood(int count) {
        QList<Line> printed;
        for (int i = 0; i < count; ++i) {
            printed += repeats.pass(QStringLiteral("korva.recording"),
                                    QStringLiteral("could not write: keeping %1 bytes").arg(i));
            ++now;
        }
        return printed;
    }
    qint64 now = 0;
    ConsoleRepeats repeats{[this] { return now; }, 10'000, 3};
};

TEST_F(Repeats, AFloodPrintsAFewLinesThenOneSummaryPerWindow) {
    // 2,000 a second for a minute.
    const QList<Line> printed = flood(120'000);
    ASSERT_GE(printed.size(), 3);
    EXPECT_EQ(printed[0].text, QStringLiteral("could not write: keeping 0 bytes"));
    EXPECT_EQ(printed[2].text, QStringLiteral("could not write: keeping 2 bytes"));
    // Then one summary per 10 s window that has passed: 11 in the minute.
    ASSERT_EQ(printed.size(), 3 + 11);
    EXPECT_EQ(printed[3].category, QStringLiteral("korva.recording"));
    EXPECT_TRUE(printed[3].text.startsWith(QStringLiteral("(repeated 9997 more times in 10 s;")))
        << printed[3].text.toStdString();
    EXPECT_TRUE(printed[4].text.startsWith(QStringLiteral("(repeated 10000 more times")));
    // The last window's repeats come out at the end.
    const QList<Line> last = repeats.flush();
    ASSERT_EQ(last.size(), 1);
    EXPECT_TRUE(last[0].text.contains(QStringLiteral("keeping 119999 bytes")));
}

TEST_F(Repeats, OtherLinesAndOtherCategoriesPassAndAQuietWindowStartsAfresh) {
    (void)flood(10);
    EXPECT_EQ(repeats.pass(QStringLiteral("korva.link"), QStringLiteral("could not write: "
                                                                        "keeping 1 bytes")),
              (QList<Line>{{QStringLiteral("korva.link"),
                            QStringLiteral("could not write: keeping 1 bytes")}}));
    EXPECT_EQ(repeats.pass(QStringLiteral("korva.recording"), QStringLiteral("works again")).size(),
              1);
    now += 10'000; // the flood stopped: its summary comes with the next line
    const QList<Line> next =
        repeats.pass(QStringLiteral("korva.recording"), QStringLiteral("works again"));
    ASSERT_EQ(next.size(), 2);
    EXPECT_TRUE(next[0].text.startsWith(QStringLiteral("(repeated 7 more times")));
    EXPECT_EQ(next[1].text, QStringLiteral("works again"));
    now += 10'000;
    EXPECT_EQ(flood(3).size(), 3); // heard again after a quiet window: shown as new
    EXPECT_TRUE(repeats.flush().isEmpty());
}
} // namespace

// The alarm badge of the measuring screens: shown in the title bar while an alarm holds, latched
// after until the user acknowledges it, and in nobody's way.
#include "power_alarms.h"
#include "screens/chart_reading_row.h"
#include "screens/reading_line.h"
#include "ui_fixture.h"
#include "widgets/alarm_badge.h"
#include "widgets/connect_button.h"

#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>

using namespace uitest;

namespace {

// The parameter is a page index, so each test here runs on the home page and on the chart. The
// helpers find the same part on whichever page is shown.
class AlarmBadgeTest : public UiFixture, public ::testing::WithParamInterface<int> {
protected:
    AlarmBadge* badgeOf(ScreenFrame& frame) {
        // The cast gives null on the chart, which leads to the second cast. That one is not
        // checked, so a third kind of page in the suite would need a branch of its own in all
        // three helpers.
        if (auto* home = qobject_cast<HomePage*>(&frame))
            return home->alarmBadge();
        return qobject_cast<Chart*>(&frame)->alarmBadge();
    }
    QLabel* titleOf(ScreenFrame& frame) {
        if (auto* home = qobject_cast<HomePage*>(&frame))
            return home->titleLabel();
        return qobject_cast<Chart*>(&frame)->titleLabel();
    }
    QWidget* readingOf(ScreenFrame& frame) {
        if (auto* home = qobject_cast<HomePage*>(&frame))
            return home->readingLine();
        return qobject_cast<Chart*>(&frame)->readingRow();
    }
    // Two readings: at the medium refresh rate the second one refreshes the screen.
    void feedPower(const char* milliwatts) {
        for (int i = 0; i < 2; ++i)
            feedMeter(QByteArray("PO") + milliwatts + "\r\n");
        // Handles posted events, such as layout requests, so that visibility and geometry can be
        // compared straight after the feed.
        QApplication::processEvents();
    }
};

TEST_P(AlarmBadgeTest, ShowsWhileTheConditionHoldsAndHidesAfter) {
    ASSERT_TRUE(program.figures->setAlarmSettings(AlarmSettings{std::nullopt, 1.5, true}));
    ScreenFrame& frame = showPage(GetParam());
    AlarmBadge* badge = badgeOf(frame);
    ASSERT_NE(badge, nullptr);
    feedMeter("RA2\r\n");
    feedPower("1000.00");
    EXPECT_FALSE(badge->isVisible());
    // The first marks change the bar's height; their layout settles before the comparison.
    QApplication::processEvents();
    const QRect readingBefore = readingOf(frame)->geometry();

    feedPower("1600.00");
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("HIGH"));
    EXPECT_EQ(badge->background(), AlarmBadge::kSevereColor);
    // In the title bar, after the title and clear of the connect button; the reading stays put.
    EXPECT_EQ(badge->parentWidget(), titleOf(frame)->parentWidget());
    EXPECT_GT(badge->geometry().left(), titleOf(frame)->geometry().right());
    const QRect badgeInFrame(badge->mapTo(&frame, QPoint(0, 0)), badge->size());
    EXPECT_FALSE(badgeInFrame.intersects(frame.connectButton()->geometry()));
    EXPECT_EQ(readingOf(frame)->geometry(), readingBefore);

    feedPower("1480.00"); // within the margin: the alarm still holds
    EXPECT_TRUE(badge->isVisible());
    feedPower("1400.00");
    EXPECT_TRUE(badge->latched());
    badge->acknowledgeRequested();
    EXPECT_FALSE(badge->isVisible());

    feedPower("19000.00"); // 95 % of the 20 W range and above the high alarm
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("HIGH \u00B7 NEAR FULL SCALE"));
    feedPower("23000.00");
    EXPECT_EQ(badge->text(), QStringLiteral("HIGH \u00B7 OVERFLOW"));
    // The link went down: no reading, no alarm held; what crossed stays latched.
    data->endMeasurementRun();
    frame.outerSetState();
    EXPECT_TRUE(badge->latched());
}

TEST_P(AlarmBadgeTest, AShortSpikeStaysLatchedWithCountValueAndTimeUntilClicked) {
    ASSERT_TRUE(program.figures->setAlarmSettings(AlarmSettings{std::nullopt, 1.5, false}));
    ScreenFrame& frame = showPage(GetParam());
    AlarmBadge* badge = badgeOf(frame);
    feedMeter("RA3\r\n");
    // Two excursions over 1.5 W, to 25 W and to 1.7 W, each ended by 1 W. Every value is fed
    // twice, yet the count is 2 and not 4, because an alarm that still holds is not counted again.
    // The badge gives 1.70 W, the latest crossing and not the highest.
    for (const char* milliwatts : {"1000.00", "25000.00", "1000.00", "1700.00", "1000.00"})
        feedPower(milliwatts);

    ASSERT_TRUE(badge->isVisible());
    EXPECT_TRUE(badge->latched());
    // The expected time is made from the latch's own stamp in local time, so the test holds in
    // whatever time zone it runs.
    const QString time = QDateTime::fromMSecsSinceEpoch(program.figures->alarms().latch().lastUtcMs)
                             .toLocalTime()
                             .toString(QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(badge->text(), QStringLiteral("HIGH \u00D72 \u00B7 1.70 W at ") + time);
    EXPECT_EQ(badge->background(), AlarmBadge::kSevereColor);
    EXPECT_FALSE(badge->toolTip().isEmpty());

    // A click on the badge is the acknowledgement.
    const QPoint centre = badge->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, badge->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A release reports the buttons still down after it, hence NoButton here where the press has
    // LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, badge->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the result can be checked without running the
    // event loop.
    QApplication::sendEvent(badge, &press);
    QApplication::sendEvent(badge, &release);
    EXPECT_FALSE(badge->isVisible());
    // Hiding the widget would not be enough: the latch in the figures must be cleared too, or the
    // next refresh could bring the badge back.
    EXPECT_FALSE(program.figures->alarms().latch().any());
}

TEST_P(AlarmBadgeTest, ALowAlarmIsAmberAndSpeaksTheLanguage) {
    ASSERT_TRUE(program.figures->setAlarmSettings(AlarmSettings{0.1, std::nullopt, false}));
    ScreenFrame& frame = showPage(GetParam());
    feedMeter("RA0\r\n");
    // 50 mW is 0.05 W, under the low alarm of 0.1 W.
    feedPower("50.00");
    AlarmBadge* badge = badgeOf(frame);
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QStringLiteral("LOW"));
    EXPECT_EQ(badge->background(), AlarmBadge::kWarningColor);
    S::load(QStringLiteral("zh"));
    // The badge takes its words when the page is rebuilt, so loading a language does not change it
    // by itself. The alarm still holds here, and the accessible name must follow the text.
    frame.outerSetState();
    EXPECT_EQ(badge->text(), QStringLiteral("过低"));
    EXPECT_EQ(badge->accessibleName(), QStringLiteral("过低"));
}

TEST_P(AlarmBadgeTest, WithAlarmsOffNothingShows) {
    // No alarm settings are made, so this also pins the defaults: from zero to 250 mW there is
    // neither a badge nor a notification.
    ScreenFrame& frame = showPage(GetParam());
    feedMeter("RA0\r\n");
    for (const char* milliwatts : {"0.00", "199.00", "250.00"})
        feedPower(milliwatts);
    EXPECT_FALSE(badgeOf(frame)->isVisible());
    EXPECT_TRUE(notifier.documents.isEmpty());
}

// pageName() supplies the suffix of each test name, so a failure tells which page it happened on.
INSTANTIATE_TEST_SUITE_P(Pages, AlarmBadgeTest, ::testing::Values(HomePageIndex, ChartPageIndex),
                         [](const auto& info) { return pageName(info.param); });

} // namespace

// Texts of any length from the meter (a 4 KiB model name, absurd statistics) are elided where
// they show, with the whole text in the tooltip, and push no control out of its place.
#include "layout_checker.h"
#include "screens/calibrate.h"
#include "screens/device_info.h"
#include "ui_fixture.h"
#include "widgets/labels.h"

#include <QMap>

using namespace uitest;

namespace {

// Where every visible control other than a label sits in the window.
QMap<QString, QRect> controlPlaces(QWidget* page) {
    // Maps each control to its place, so two calls compare as a whole: a moved, resized, newly
    // shown or newly hidden control makes the maps differ.
    QMap<QString, QRect> places;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        // Labels are left out because their texts are what the tests change; hidden widgets are
        // left out because they take no place on the page.
        if (!widget->isVisible() || qobject_cast<QLabel*>(widget))
            continue;
        // The address keeps two widgets with the same path from overwriting each other's entry. It
        // also ties the keys to the living widgets, so a page that rebuilt its controls between
        // two calls would compare as changed.
        const QString key = QString::fromStdString(widgetPath(widget)) + QLatin1Char('#') +
                            QString::number(quintptr(widget));
        places.insert(key, QRect(widget->mapTo(page, QPoint(0, 0)), widget->size()));
    }
    return places;
}

void expectElidedWithWholeText(QLabel* label, const QString& text) {
    // A failed ASSERT leaves only this helper, not the calling test. Both asserts guard the
    // dereferences below them.
    ASSERT_NE(label, nullptr);
    auto* elided = qobject_cast<ElidedLabel*>(label);
    ASSERT_NE(elided, nullptr) << widgetPath(label);
    // The label may have more words around the text, so containing it is enough. text() must still
    // hold the whole of it; only the drawn form is cut.
    EXPECT_TRUE(elided->text().contains(text)) << widgetPath(label);
    EXPECT_TRUE(elided->isElided()) << widgetPath(label);
    EXPECT_TRUE(elided->toolTip().contains(text)) << widgetPath(label);
    EXPECT_LE(elided->width(), elided->window()->width());
}

struct LongTextCase {
    int page;
    bool calibrationOpen;
};

class LongTextTest : public UiFixture, public ::testing::WithParamInterface<LongTextCase> {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Set before the test body shows the page, so that the first layout is already the locked
        // or unlocked one.
        calibrationUnlocked = GetParam().calibrationOpen;
        data->update("MORZA-20H\r\nVE1.2\r\nBD3.4\r\nXN0012345\r\n");
        data->calibrateData = QStringLiteral("CC0,1.000\r\nCC1,2.000\r\n");
    }
    void TearDown() override {
        // The flag outlives the fixture; left on, it would open the calibration page for the tests
        // that follow.
        calibrationUnlocked = false;
        UiFixture::TearDown();
    }
};

TEST_P(LongTextTest, AFourKibModelNameIsElidedAndMovesNoControl) {
    ScreenFrame& page = showPage(GetParam().page, QSize(1152, 864));
    // The baseline is taken with the short texts from SetUp; the long ones go into the same page
    // object afterwards.
    const QMap<QString, QRect> before = controlPlaces(&page);

    const QString model = QStringLiteral("KORVA-") + QString(4000, QLatin1Char('W'));
    const QString row = QStringLiteral("CC2,") + QString(4000, QLatin1Char('9'));
    data->update(("MO" + model + "\r\n").toUtf8());
    // If the parser cut the model name, the layout checks below would pass without a long text
    // ever being shown.
    ASSERT_EQ(data->model, model);
    data->serialNumber = QString(4096, QLatin1Char('8'));
    data->calibrateData = QStringLiteral("CC0,1.000\r\n") + row + QStringLiteral("\r\n");
    // The serial number and the calibration data were written straight into the fields, so the
    // page is told to read them again. The events then run, so that the places are measured after
    // the new layout.
    page.outerSetState();
    QApplication::processEvents();

    EXPECT_EQ(controlPlaces(&page), before);
    expectFits(&page);
    if (auto* info = qobject_cast<DeviceInfo*>(&page)) {
        expectElidedWithWholeText(info->infoValue(0), model);
        expectElidedWithWholeText(info->infoValue(3), data->serialNumber);
    } else if (auto* calibrate = qobject_cast<Calibrate*>(&page)) {
        if (calibrationUnlocked) {
            expectElidedWithWholeText(calibrate->unlockedModelLabel(), model);
            expectElidedWithWholeText(calibrate->calibrationBlock(), row);
        } else {
            expectElidedWithWholeText(calibrate->lockedModelLabel(), model);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LongTextTest,
                         ::testing::Values(LongTextCase{CalibratePageIndex, false},
                                           LongTextCase{CalibratePageIndex, true},
                                           LongTextCase{DeviceInfoPageIndex, false}),
                         [](const ::testing::TestParamInfo<LongTextCase>& info) {
                             // Test names within a suite have to differ: the cases become
                             // Calibrate, CalibrateUnlocked and DeviceInfo.
                             return std::string(info.param.page == DeviceInfoPageIndex
                                                    ? "DeviceInfo"
                                                    : "Calibrate") +
                                    (info.param.calibrationOpen ? "Unlocked" : "");
                         });

class AbsurdStatisticsTest : public UiFixture, public ::testing::WithParamInterface<int> {};

TEST_P(AbsurdStatisticsTest, AreShortAndMoveNoControl) {
    data->update("RA3\r\nPO12.34\r\n");
    // The home screen records the window size the chart's progress bar follows.
    showHome(QSize(1152, 864));
    ScreenFrame& page = showPage(GetParam(), QSize(1152, 864));
    const QMap<QString, QRect> before = controlPlaces(&page);

    // 1e308 is close to the largest double. The expected text is a thousandth of it, 1e305,
    // because the value is shown in W.
    data->update("PO1e308\r\n");
    // Written with an exponent, not in 306 digits.
    EXPECT_EQ(data->maxPowerText, QStringLiteral("1.00e305W"));
    page.outerSetState();
    QApplication::processEvents();

    EXPECT_EQ(controlPlaces(&page), before);
    expectFits(&page);
    for (int figure = 0; figure < 3; ++figure) // each shows whole, nothing elided
        EXPECT_EQ(statisticsOf(page)->value(figure)->toolTip(), QString()) << figure;
}

INSTANTIATE_TEST_SUITE_P(Pages, AbsurdStatisticsTest,
                         ::testing::Values(HomePageIndex, ChartPageIndex),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return pageName(info.param);
                         });

} // namespace

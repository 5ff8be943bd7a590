// Renders the chart screen with two and with four meters overlaid to PNG files for a visual
// check, in English and Chinese, at the default window size and at the smallest window. Runs
// only when KORVA_SCREENSHOT_DIR names the folder to write to.
#include "chart_overlay_fixture.h"
#include "screens/chart_overlay.h"
#include "theme.h"
#include "widgets/icon_button.h"

#include <QDir>
#include <cmath>

namespace uitest {
namespace {

class ChartOverlayScreenshot : public ChartOverlayFixture,
                               public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        m_folder = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "KORVA_SCREENSHOT_DIR is not set";
        ChartOverlayFixture::SetUp();
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        S::load(QString::fromLatin1(GetParam()));
        Global::meter().isConnected = true;
        Global::meter().hideFlash = false;
    }

    // Sixteen seconds of every meter in `which`, each swinging around its own power; meter 2
    // loses its link for a while in the middle and comes back by itself.
    void run(std::initializer_list<int> which) {
        const bool lossy = std::find(which.begin(), which.end(), 2) != which.end();
        for (int i = 0; i < 160; ++i) {
            const int n = m_reading++;
            if (lossy && i == 70)
                central->dropLink(addresses()[2]);
            for (const int meter : which)
                meterPower[meter] = std::array{150.0, 90.0, 40.0, 120.0}[meter] +
                                    20 * std::sin(n / (8.0 + 3 * meter)) + (n % (5 + meter));
            feed(which, 1);
        }
    }

    void save(QWidget& widget, const QString& name) {
        QApplication::processEvents();
        const QString path =
            QDir(m_folder).filePath(QStringLiteral("overlay_%1_%2.png").arg(name, GetParam()));
        EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    }

    // Shows the chart with `count` meters overlaid at both window sizes.
    void renders(int count) {
        ASSERT_TRUE(Reconnector::saveSetting(store, true));
        ASSERT_NO_FATAL_FAILURE(addMeters(count));
        if (count == 4) {
            ASSERT_TRUE(meters->rename(3, QStringLiteral("Reference head behind the splitter")));
        }
        meters->setChartsAll(true);
        for (const QSize size : {QSize(1152, 864), QSize(800, 600)}) {
            Chart& chart = showOverlayChart(size);
            count == 4 ? run({0, 1, 2, 3}) : run({0, 1});
            save(chart, QString::number(count) +
                            (size.width() == 800 ? QStringLiteral("_800") : QString()));
        }
    }

    QString m_folder;
    int m_reading = 0;
};

TEST_P(ChartOverlayScreenshot, TwoMeters) {
    renders(2);
}

TEST_P(ChartOverlayScreenshot, FourMeters) {
    renders(4);
}

INSTANTIATE_TEST_SUITE_P(Languages, ChartOverlayScreenshot, ::testing::Values("en", "zh"));

} // namespace
} // namespace uitest

// Renders the home, chart and tuning screens to PNG files for a visual check, in English and
// Chinese, at the default window size, at full HD and at the smallest window, with the energy
// off and on. Runs only when KORVA_SCREENSHOT_DIR names the folder to write to.
#include "theme.h"
#include "ui_fixture.h"

#include <QDir>
#include <cmath>

using namespace uitest;

namespace {

class ScreensScreenshot : public UiFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        m_folder = qEnvironmentVariable("KORVA_SCREENSHOT_DIR");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "KORVA_SCREENSHOT_DIR is not set";
        UiFixture::SetUp();
        Theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        S::load(QString::fromLatin1(GetParam()));
        Global::reset();
        Global::meter().isConnected = true;
        // A few seconds of a 20 W meter in automatic ranging.
        data->update("MORZA-20H\r\nRA3\r\nWA0532\r\n");
        for (int i = 0; i < 160; ++i) {
            const double mW = 150 + 30 * std::sin(i / 12.0) + (i % 7);
            data->update(QStringLiteral("PO%1\r\n").arg(mW, 0, 'f', 2).toUtf8());
        }
        Global::meter().hideFlash = false;
    }

    void save(QWidget& widget, const QString& name) {
        QApplication::processEvents();
        const QString path =
            QDir(m_folder).filePath(QStringLiteral("u2_%1_%2.png").arg(name, GetParam()));
        EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    }

    QString m_folder;
};

TEST_P(ScreensScreenshot, Renders) {
    save(showHome(), QStringLiteral("home"));
    save(showChart(), QStringLiteral("chart"));
    data->update("PO120.00\r\n"); // below the peak, so that the peak mark stands apart
    save(showPage(TuningPageIndex), QStringLiteral("tuning"));

    // The widest state: over range, holding, busy.
    Global::meter().powerDisplay = QStringLiteral("OverFlow");
    Global::meter().powerUnit = QStringLiteral("-");
    Global::meter().isHold = true;
    Global::isShowProgress = true;
    save(showHome(), QStringLiteral("home_overflow"));
    save(showChart(), QStringLiteral("chart_overflow"));

    Global::meter().powerDisplay = QStringLiteral("0.187");
    Global::meter().powerUnit = QStringLiteral("W");
    Global::meter().isHold = false;
    Global::isShowProgress = false;
    save(showHome(QSize(1920, 1080)), QStringLiteral("home_1920"));
    save(showChart(QSize(1920, 1080)), QStringLiteral("chart_1920"));

    // Five more seconds of readings, 0.1 s apart, for an energy to show; the smallest window, and
    // the energy switched on at both sizes.
    for (int i = 0; i < 50; ++i) {
        clock.advance(100);
        data->update(QStringLiteral("PO%1\r\n").arg(160.0 + (i % 5), 0, 'f', 2).toUtf8());
    }
    save(showHome(QSize(800, 600)), QStringLiteral("home_800"));
    save(showPage(TuningPageIndex, QSize(800, 600)), QStringLiteral("tuning_800"));
    program.controls->showEnergy(true);
    for (const QSize size : {QSize(1152, 864), QSize(800, 600)}) {
        const QString suffix = size.width() == 800 ? QStringLiteral("_800") : QString();
        save(showHome(size), QStringLiteral("home_energy") + suffix);
        save(showPage(TuningPageIndex, size), QStringLiteral("tuning_energy") + suffix);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreensScreenshot, ::testing::Values("en", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace

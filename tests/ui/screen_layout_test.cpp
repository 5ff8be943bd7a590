// Sizes the measuring screens take from the window, and that everything fits: visible, inside
// the window, apart from each other and not cut, at the default and a full-HD window size, in
// both languages.
#include "chart/chart_canvas.h"
#include "screens/chart_reading_row.h"
#include "screens/reading_line.h"
#include "screens/tuning_page.h"
#include "theme.h"
#include "ui_fixture.h"
#include "widgets/busy_spinner.h"
#include "widgets/connect_button.h"
#include "widgets/energy_line.h"
#include "widgets/icon_button.h"
#include "widgets/navigation_bar.h"
#include "widgets/range_buttons.h"
#include "widgets/rounded_button.h"
#include "widgets/tuning_bar.h"
#include "widgets/wavelength_selector.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <vector>

using namespace uitest;

namespace {

// Checks the layout of the home, chart and tuning screens by collecting a screen's widgets as
// named parts and running shared geometry checks over the list. ScreenLayoutTest puts wide texts
// into the meter and data first; its body then shows the screen its LayoutCase names, gathers the
// parts and tests them for visibility, overlap and cut text. The tests after it pin down digit
// widths and the sizes taken from the window. Home and chart record sizes in the shared Global, so
// the order in which screens are shown and resized matters.
struct Part {
    QString name;
    QWidget* widget;
};

// Gives a widget's rectangle in the page's coordinates, so parts with different parents can be
// compared. The page must be an ancestor of the widget, as mapTo() requires.
QRect rectIn(QWidget* page, QWidget* widget) {
    return QRect(widget->mapTo(page, QPoint(0, 0)), widget->size());
}

// The parts every measuring screen shows outside its own body.
void addFrameParts(ScreenFrame& page, std::vector<Part>& parts) {
    parts.push_back({QStringLiteral("connect"), page.connectButton()});
    for (int i = 0; i < 4; ++i)
        parts.push_back({QStringLiteral("range %1").arg(i), page.rangeButtons()->button(i)});
    for (int i = 0; i < kPageCount; ++i)
        parts.push_back({QStringLiteral("navigation %1").arg(i), page.navigationBar()->item(i)});
}

// Adds what the home and chart screens have in common on top of the frame parts. The tuning case
// calls addFrameParts() directly, because it lists its own bar and peak labels instead.
void addCommonParts(ScreenFrame& page, std::vector<Part>& parts) {
    addFrameParts(page, parts);
    ActionButtons* actions = actionsOf(page);
    for (auto action :
         {ActionButtons::Refresh, ActionButtons::Zero, ActionButtons::Clear, ActionButtons::Hold})
        parts.push_back({QStringLiteral("action %1").arg(action), actions->button(action)});
    PowerProgress* progress = progressOf(page);
    parts.push_back({QStringLiteral("bar"), progress->bar()});
    for (int i = 0; i < 5; ++i)
        parts.push_back({QStringLiteral("mark %1").arg(i), progress->mark(i)});
    // The label's text goes into the name, so a failure message shows which figure is in the wrong
    // place.
    for (QLabel* label : statisticsOf(page)->findChildren<QLabel*>())
        parts.push_back({QStringLiteral("statistics ") + label->text(), label});
    // findChild() gives null when there is no spinner; the null check in expectApart() then
    // reports it by name.
    parts.push_back({QStringLiteral("spinner"), page.findChild<BusySpinner*>()});
    auto* selector = page.findChild<WavelengthSelector*>();
    parts.push_back({QStringLiteral("wavelength"), selector->button()});
    for (QLabel* caption : selector->findChildren<QLabel*>())
        parts.push_back({QStringLiteral("wavelength caption"), caption});
}

void expectApart(QWidget* page, const std::vector<Part>& parts) {
    const QRect window = page->rect();
    for (const Part& part : parts) {
        // ASSERT_NE leaves this function at the first null widget, before the lines below and the
        // pair loop would dereference it.
        ASSERT_NE(part.widget, nullptr) << part.name.toStdString();
        EXPECT_TRUE(part.widget->isVisible()) << part.name.toStdString();
        EXPECT_TRUE(window.contains(rectIn(page, part.widget))) << part.name.toStdString();
    }
    // Starting b after a compares each pair once and no part with itself: three parts give 0-1,
    // 0-2 and 1-2. Parts may touch: a rectangle 10 wide at x = 0 ends at pixel 9, so one starting
    // at 10 does not intersect it.
    for (std::size_t a = 0; a < parts.size(); ++a)
        for (std::size_t b = a + 1; b < parts.size(); ++b)
            EXPECT_FALSE(rectIn(page, parts[a].widget).intersects(rectIn(page, parts[b].widget)))
                << parts[a].name.toStdString() << " overlaps " << parts[b].name.toStdString();
}

// A label's text is not cut. The flash glyph is centred in a slot narrower than its box: there
// only its ink has to fit.
void expectTextsFit(const std::vector<Part>& parts) {
    for (const Part& part : parts) {
        auto* label = qobject_cast<QLabel*>(part.widget);
        // This case has to come before the general label case, which would also match the glyph
        // and measure its full advance and line height. It goes by the widget's accessible name,
        // not by the part's name.
        if (label && label->accessibleName() == QStringLiteral("Data indicator")) {
            const QRectF ink = QFontMetricsF(label->font()).tightBoundingRect(label->text());
            EXPECT_LE(ink.width(), label->width()) << part.name.toStdString();
            EXPECT_LE(ink.height(), label->height()) << part.name.toStdString();
        } else if (label && !label->text().isEmpty()) {
            const QFontMetricsF metrics(label->font());
            // Text advances are fractional while widget sizes are whole pixels, hence the half
            // pixel of tolerance: an advance of 100.4 passes in a label 100 wide, 100.6 does not.
            EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width() + 0.5)
                << part.name.toStdString();
            EXPECT_LE(metrics.height(), label->height() + 0.5) << part.name.toStdString();
        } else if (auto* button = qobject_cast<IconButton*>(part.widget)) {
            // Button labels are at most 12 px; a label wider than the button less a pixel each
            // side would be elided.
            EXPECT_LE(QFontMetricsF(Theme::font(12)).horizontalAdvance(button->label()),
                      button->width() - 2)
                << part.name.toStdString();
        }
    }
}

// The panel holds its parts and stays clear of the rest.
void expectPanelHoldsItsParts(QWidget* page, QWidget* panelWidget, const std::vector<Part>& parts) {
    const QRect panel = rectIn(page, panelWidget);
    for (const Part& part : parts) {
        const bool inPanel = panelWidget->isAncestorOf(part.widget);
        // Parentage and geometry have to agree in both directions: a descendant of the panel lies
        // wholly inside it, and a part lying inside it must be a descendant.
        EXPECT_EQ(panel.contains(rectIn(page, part.widget)), inPanel) << part.name.toStdString();
        // Not being contained still allows a partial overlap. A part across x = 90 to 120 is not
        // contained in a panel ending at 99, yet it covers its edge, so outside parts must not
        // intersect at all.
        if (!inPanel) {
            EXPECT_FALSE(panel.intersects(rectIn(page, part.widget))) << part.name.toStdString();
        }
    }
}

// One run of the layout test: which screen, at what window size, in which language. The default
// for energy lets the rows without the energy line leave it out.
struct LayoutCase {
    int page;
    QSize size;
    const char* language;
    bool energy = false; // the Device screen's "Show energy"
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << pageName(c.page) << " " << c.size.width() << "x" << c.size.height() << " " << c.language
        << (c.energy ? " energy" : "");
}

// The energy line's figures and its reset button.
void addEnergyParts(EnergyLine* line, std::vector<Part>& parts) {
    for (QLabel* label : line->findChildren<QLabel*>())
        parts.push_back({QStringLiteral("energy ") + label->accessibleName(), label});
    parts.push_back({QStringLiteral("reset energy"), line->resetButton()});
}

// Prepares language, meter state and texts before the test body shows a screen. The base SetUp()
// runs first, and the reset of Global comes before the assignments so that they are not wiped by
// it.
class ScreenLayoutTest : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        S::load(QString::fromLatin1(GetParam().language));
        Global::reset();
        // The widest texts the meter can cause.
        Global::meter().powerDisplay = QStringLiteral("OverFlow");
        Global::meter().powerUnit = QStringLiteral("mW");
        // The hold marker and the flash glyph are in the lists given to expectApart(), which wants
        // every part visible, so the state must call for both.
        Global::meter().isHold = true;
        Global::meter().hideFlash = false;
        Global::isShowProgress = true;
        Global::meter().waveLengthIndex = 664;
        data->minPowerText = QStringLiteral("199.99mW");
        data->maxPowerText = QStringLiteral("19.99W");
        data->avgPowerText = QStringLiteral("12.345W");
        data->powerMark0 = QStringLiteral("0");
        data->powerMark1 = QStringLiteral("10.0");
        data->powerMark2 = QStringLiteral("20.0");
        data->powerMark3 = QStringLiteral("30.0");
        data->powerMark4 = QStringLiteral("40.0 W");
        if (GetParam().energy) {
            program.controls->showEnergy(true);
            // 40 W for 25 s: the widest figures in J.
            data->update("PO40000\r\n");
            // Energy builds up between two readings, so the clock moves between two equal ones. 40
            // W over 24.999 s is 999.96 J, just short of the 1000 J that a full 25 s would give.
            clock.advance(24'999);
            data->update("PO40000\r\n");
        }
    }
};

TEST_P(ScreenLayoutTest, EverythingIsVisibleInsideTheWindowApartAndUncut) {
    // The home screen records the window size that the chart's progress bar uses.
    HomePage& home = showHome(GetParam().size);
    std::vector<Part> parts;
    if (GetParam().page == HomePageIndex) {
        parts.push_back({QStringLiteral("title"), home.titleLabel()});
        parts.push_back({QStringLiteral("logo"), home.logo()});
        ReadingLine* line = home.readingLine();
        // The names come from the accessible names because the texts are data and change with the
        // case.
        for (QLabel* label : {line->reading(), line->unit(), line->flash(), line->holdMarker()})
            parts.push_back({label->accessibleName(), label});
        addCommonParts(home, parts);
        if (GetParam().energy)
            addEnergyParts(home.energyLine(), parts);
        expectApart(&home, parts);
        expectTextsFit(parts);
        expectPanelHoldsItsParts(&home, home.panel(), parts);
        // The home and tuning branches each finish their own checks and return, so the code after
        // both handles only the chart.
        return;
    }
    if (GetParam().page == TuningPageIndex) {
        // The widest texts: over range in the reading and the peak.
        data->update("MORZA-40H\r\nRA3\r\nPO50000\r\n");
        // The over-range reading is fed in before the page is shown, so the page is laid out with
        // it. The cast is dereferenced at once and relies on TuningPageIndex giving a TuningPage.
        auto& tuning = *qobject_cast<TuningPage*>(&showPage(TuningPageIndex, GetParam().size));
        parts.push_back({QStringLiteral("title"), tuning.titleLabel()});
        for (QLabel* label : {tuning.reading(), tuning.unit(), tuning.holdMarker(),
                              tuning.peakCaption(), tuning.peakValue()})
            parts.push_back({label->accessibleName(), label});
        parts.push_back({QStringLiteral("tuning bar"), tuning.bar()});
        parts.push_back({QStringLiteral("reset peak"), tuning.resetButton()});
        addFrameParts(tuning, parts);
        if (GetParam().energy)
            addEnergyParts(tuning.energyLine(), parts);
        expectApart(&tuning, parts);
        expectTextsFit(parts);
        expectPanelHoldsItsParts(&tuning, tuning.panel(), parts);
        // Confirms that the data above really led to the long text. With an ordinary number in the
        // reading, the width checks would have passed without testing the widest case.
        EXPECT_EQ(tuning.reading()->text(), QStringLiteral("OverFlow"));
        return;
    }
    Chart& chart = showChart(GetParam().size);
    parts.push_back({QStringLiteral("title"), chart.titleLabel()});
    ChartReadingRow* row = chart.readingRow();
    parts.push_back({QStringLiteral("accumulate"), row->accumulateButton()});
    for (QLabel* label :
         {row->caption(), row->reading(), row->unit(), row->flash(), row->holdMarker()})
        parts.push_back({label->accessibleName(), label});
    addCommonParts(chart, parts);
    expectApart(&chart, parts);
    expectTextsFit(parts);

    // The chart area sits inside the box; the canvas with its labels keeps clear of the rest.
    const QRectF box =
        chart.chartBox()->boxRect().translated(chart.chartBox()->mapTo(&chart, QPoint(0, 0)));
    // chartArea() is relative to the canvas, as boxRect() is to the chart box. Both are shifted by
    // their widget's position on the page before they are compared.
    const QRectF area =
        chart.canvas()->chartArea().translated(chart.canvas()->mapTo(&chart, QPoint(0, 0)));
    EXPECT_TRUE(box.contains(area));
    // Clipped to the page, so only the part of the canvas that can be seen counts as a collision
    // with other parts.
    const QRect canvas = rectIn(&chart, chart.canvas()).intersected(chart.rect());
    for (const Part& part : parts) {
        const QRect r = rectIn(&chart, part.widget);
        EXPECT_FALSE(canvas.intersects(r)) << part.name.toStdString();
        // The same two-way rule as for the panels, but measured against boxRect() instead of the
        // widget's full rectangle: descendants of the chart box lie inside it and other parts do
        // not touch it.
        const bool inBox = chart.chartBox()->isAncestorOf(part.widget);
        if (inBox) {
            EXPECT_TRUE(box.contains(QRectF(r))) << part.name.toStdString();
        } else {
            EXPECT_FALSE(box.intersects(QRectF(r))) << part.name.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScreenLayoutTest,
    ::testing::Values(LayoutCase{HomePageIndex, QSize(1152, 864), "en"},
                      LayoutCase{HomePageIndex, QSize(1152, 864), "zh"},
                      LayoutCase{HomePageIndex, QSize(1920, 1080), "en"},
                      LayoutCase{HomePageIndex, QSize(1920, 1080), "zh"},
                      LayoutCase{ChartPageIndex, QSize(1152, 864), "en"},
                      LayoutCase{ChartPageIndex, QSize(1152, 864), "zh"},
                      LayoutCase{ChartPageIndex, QSize(1920, 1080), "en"},
                      LayoutCase{ChartPageIndex, QSize(1920, 1080), "zh"},
                      LayoutCase{TuningPageIndex, QSize(1152, 864), "en"},
                      LayoutCase{TuningPageIndex, QSize(1152, 864), "zh"},
                      LayoutCase{TuningPageIndex, QSize(1920, 1080), "en"},
                      LayoutCase{TuningPageIndex, QSize(1920, 1080), "zh"},
                      LayoutCase{HomePageIndex, QSize(800, 600), "en", true},
                      LayoutCase{HomePageIndex, QSize(800, 600), "zh", true},
                      LayoutCase{HomePageIndex, QSize(1152, 864), "en", true},
                      LayoutCase{HomePageIndex, QSize(1152, 864), "zh", true},
                      LayoutCase{TuningPageIndex, QSize(800, 600), "en", true},
                      LayoutCase{TuningPageIndex, QSize(800, 600), "zh", true},
                      LayoutCase{TuningPageIndex, QSize(1152, 864), "en", true},
                      LayoutCase{TuningPageIndex, QSize(1152, 864), "zh", true}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        // Test names must be unique within the suite. The home screen at 1152x864 in "en" occurs
        // both with and without energy, and only the suffix tells the two apart.
        return pageName(info.param.page) + "_" + std::to_string(info.param.size.width()) + "x" +
               std::to_string(info.param.size.height()) + "_" + info.param.language +
               (info.param.energy ? "_energy" : "");
    });

// --- The large reading

TEST(ReadingFont, DigitsAreTabular) {
    const QFontMetricsF metrics(ReadingLine::readingFont(ReadingLine::kReadingSize));
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << digit;
    // Equal single digits do not rule out kerning between neighbours, so whole figures are
    // compared as well. With equal widths a changing reading does not shift sideways.
    EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("11.11")),
                     metrics.horizontalAdvance(QStringLiteral("88.88")));
}

TEST(ReadingFont, TheWholeLineAt110PxFitsTheDefaultWindowsPanel) {
    // The panel of the 1152-px window, less its margins.
    EXPECT_LE(ReadingLine::lineWidth(ReadingLine::kReadingSize), 1122 - 24);
    // Shows that lineWidth() really depends on the size passed in; a constant result could satisfy
    // the limit above without measuring anything.
    EXPECT_GT(ReadingLine::lineWidth(ReadingLine::kReadingSize),
              ReadingLine::lineWidth(ReadingLine::kReadingSize - 20));
}

// --- Sizes taken from the window

using ScreenSizeTest = UiFixture;

// The live curve's width in a window `windowWidth` wide: inside the box's border with room for
// its labels.
double curveWidthFor(int windowWidth) {
    const QMargins room = ChartCanvas::overflowMargins();
    // The inset is rounded to the nearest whole pixel before the two extra pixels are added. An
    // inset of 17.5 becomes 18, so a 1000-px window leaves 1000 - 2 * (18 + 2) = 960 before the
    // labels' room is taken off.
    const int inside = windowWidth - 2 * (int(Chart::kBoxInset + 0.5) + 2);
    // The smaller limit wins. At 1000 px the first is 930, so the labels decide as soon as their
    // room takes more than 30 of the 960.
    return std::min(windowWidth - 70, inside - room.left() - room.right());
}

TEST_F(ScreenSizeTest, HomeRecordsTheWindowAndSizesItsPanelAndBar) {
    HomePage& home = showHome(QSize(1152, 864));
    EXPECT_EQ(Global::screenWidth, 1152.0);
    EXPECT_EQ(Global::screenHeight, 864.0);
    // The panel is 30 px narrower than the window and half as high: 1152 - 30 and 864 / 2 here,
    // 1920 - 30 and 1080 / 2 after the resize below.
    EXPECT_EQ(home.panel()->size(), QSize(1122, 432));
    EXPECT_EQ(home.progress()->bar()->size(), QSize(1032, 11));
    // The size is taken in device-independent pixels, so the expected 32 does not depend on the
    // display's scale factor.
    EXPECT_EQ(home.logo()->pixmap().deviceIndependentSize().height(), 32.0);

    home.resize(1920, 1080);
    // Lets pending resize and layout work finish, so that the values read next belong to the new
    // size.
    QApplication::processEvents();
    EXPECT_EQ(Global::screenWidth, 1920.0);
    EXPECT_EQ(home.panel()->size(), QSize(1890, 540));
}

TEST_F(ScreenSizeTest, ChartRecordsItsOwnSizesAndLeavesTheHomeScreensAlone) {
    showHome(QSize(1152, 864));
    // The chart gets a different size from the home screen on purpose; with equal sizes a value
    // written to the wrong pair in Global would go unnoticed.
    Chart& chart = showChart(QSize(1000, 800));
    EXPECT_EQ(Global::chartScreenWidth, 1000.0);
    EXPECT_EQ(Global::chartScreenHeight, 800.0);
    // At most w - 70 wide, and narrower where the labels would reach past the box's border: the
    // border's inset plus two pixels on each side, and the labels' room.
    EXPECT_EQ(Global::size, QSizeF(curveWidthFor(1000), 800 / 3.5));
    // 930 is 1000 - 70. Being strictly below it shows that the labels' room, not the plain limit,
    // sets the width here.
    EXPECT_LT(Global::size.width(), 930.0);
    // 800 / 1.9 is 421.05, which becomes 421 whole pixels. At this height the box is not shrunk
    // for the buttons, unlike in the low window below.
    EXPECT_EQ(chart.chartBox()->height(), 421);
    EXPECT_EQ(chart.chartBox()->boxRect().width(), 965.0);
    EXPECT_EQ(chart.canvas()->chartArea().size(), Global::size);
    // The window size the home screen recorded is not the chart's to change.
    EXPECT_EQ(Global::screenWidth, 1152.0);
    // The bar's width follows the recorded home window, 1152 - 120 = 1032, although the chart
    // itself is only 1000 wide.
    EXPECT_EQ(chart.progress()->bar()->size(), QSize(1032, 6));

    chart.resize(1152, 864);
    QApplication::processEvents();
    EXPECT_EQ(Global::size, QSizeF(curveWidthFor(1152), 864 / 3.5));
    EXPECT_EQ(chart.canvas()->chartArea().size(), Global::size);
}

TEST_F(ScreenSizeTest, ALowWindowShrinksTheChartBoxAndCurveAboveTheButtons) {
    showHome(QSize(1000, 700));
    Chart& chart = showChart(QSize(1000, 700));
    // h / 1.9 = 368 and h / 3.5 = 200 would bring the buttons over the box.
    const int boxBottom =
        chart.chartBox()->mapTo(&chart, chart.chartBox()->rect().bottomLeft()).y();
    // Both edges are mapped to the chart page, since the box and the buttons are separate widgets
    // with coordinates of their own.
    const int buttonsTop = actionsOf(chart)->mapTo(&chart, QPoint(0, 0)).y();
    EXPECT_LT(chart.chartBox()->height(), 368);
    // At least 20 px must stay between the last pixel row of the box and the top of the action
    // buttons.
    EXPECT_LE(boxBottom + 20, buttonsTop);
    EXPECT_LT(Global::size.height(), 200.0);
    // The lower bound keeps the curve from being squeezed to almost nothing to make room for the
    // buttons.
    EXPECT_GT(Global::size.height(), 150.0);
    // Only the height gives way in a low window; the width is the same as for any window 1000 px
    // wide.
    EXPECT_EQ(Global::size.width(), curveWidthFor(1000));
    EXPECT_EQ(chart.canvas()->chartArea().size(), Global::size);
}

TEST_F(ScreenSizeTest, NewChartLaysOutTheSlotsForTheCurrentCapacity) {
    // The capacity is set before the chart is shown, because the slots are expected to be laid out
    // for the value in force at that moment.
    Global::meter().pointCount = 250;
    showChart();
    EXPECT_EQ(data->coordinateXData.size(), 250);
}

} // namespace

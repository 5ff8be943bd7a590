// The reading keeps one size and one place, as a meter's display does: whatever value, unit or
// Hold marker shows, the digits keep their font size and end at the same place.
#include "screens/chart_reading_row.h"
#include "screens/reading_line.h"
#include "ui_fixture.h"

#include <QLabel>

using namespace uitest;

namespace {

// One state of the meter: the test copies the three fields into Global::meter() and refreshes the
// page, so a row is a full set of what the reading depends on here.
struct ReadingState {
    const char* value;
    const char* unit;
    bool hold;
};

struct PlaceCase {
    int page;
    QSize window;
};

// googletest finds this by argument-dependent lookup and prints the page and size in failures in
// place of the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << pageName(c.page) << " " << c.window.width() << "x" << c.window.height();
}

// Every value a meter shows, in every unit, with and without Hold.
const ReadingState kStates[] = {
    {"75.59", "mW", false},   {"75.59", "mW", true},    {"126.23", "mW", false},
    {"126.23", "mW", true},   {"0.00", "mW", false},    {"1.234", "W", false},
    {"19.99", "W", true},     {"OverFlow", "-", false}, {"OverFlow", "-", true},
    {"-12.34", "dBm", false}, {"-88.88", "dB", true},   {"8888.88", "%", false},
    {"----", "dBm", true},    {"---- ", "-", false},    {"---", "mW", false}};

class ReadingPlaceTest : public UiFixture, public ::testing::WithParamInterface<PlaceCase> {
protected:
    // The reading's label on the page showing.
    QLabel* reading(ScreenFrame& page) {
        // The cast gives null on a page that is not a HomePage, and the lookup then goes on to
        // Chart. That second cast is used unchecked, so a PlaceCase may name just these two kinds
        // of page.
        if (auto* home = qobject_cast<HomePage*>(&page))
            return home->readingLine()->reading();
        return qobject_cast<Chart*>(&page)->readingRow()->reading();
    }
    QLabel* unit(ScreenFrame& page) {
        if (auto* home = qobject_cast<HomePage*>(&page))
            return home->readingLine()->unit();
        return qobject_cast<Chart*>(&page)->readingRow()->unit();
    }
};

TEST_P(ReadingPlaceTest, DigitsKeepTheirSizeAndRightEdgeForEveryValueUnitAndHold) {
    ScreenFrame& page = showPage(GetParam().page, GetParam().window);
    // -1 means not measured yet. The first state, "75.59" mW without Hold, sets all three
    // references, and the later states are compared with it.
    int fontSize = -1;
    int rightEdge = -1;
    int unitLeft = -1;
    for (const ReadingState& state : kStates) {
        SCOPED_TRACE(std::string(state.value) + " " + state.unit + (state.hold ? " hold" : ""));
        Global::meter().powerDisplay = QString::fromLatin1(state.value);
        Global::meter().powerUnit = QString::fromLatin1(state.unit);
        Global::meter().isHold = state.hold;
        // The refresh may only post its layout work, so events are processed before geometry is
        // read; otherwise a label could still report the previous state's place.
        page.outerSetState();
        QApplication::processEvents();

        QLabel* digits = reading(page);
        const QFont font = digits->font();
        // Page coordinates keep the comparison valid even if the label moves inside a nested
        // parent. This is the label's edge, not that of the last drawn digit.
        const int right = digits->mapTo(&page, digits->rect().topRight()).x();
        const int left = unit(page)->mapTo(&page, QPoint(0, 0)).x();
        if (fontSize < 0) {
            fontSize = font.pixelSize();
            rightEdge = right;
            unitLeft = left;
        }
        EXPECT_EQ(font.pixelSize(), fontSize);
        EXPECT_EQ(right, rightEdge);
        EXPECT_EQ(left, unitLeft);
        // The whole value shows: nothing is cut or elided.
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(digits->text()), digits->width());
        EXPECT_EQ(digits->text(), Global::meter().powerDisplay);
    }
    // Smaller windows may use another size as long as it stays constant; from 1152 wide the home
    // page must reach the full one.
    if (GetParam().page == HomePageIndex && GetParam().window.width() >= 1152) {
        EXPECT_EQ(fontSize, ReadingLine::kReadingSize);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ReadingPlaceTest,
                         ::testing::Values(PlaceCase{HomePageIndex, QSize(1152, 864)},
                                           PlaceCase{HomePageIndex, QSize(1920, 1080)},
                                           PlaceCase{HomePageIndex, QSize(800, 600)},
                                           PlaceCase{ChartPageIndex, QSize(1152, 864)},
                                           PlaceCase{ChartPageIndex, QSize(800, 600)}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores, hence the "_" and the "x", as in "_1152x864".
                             return pageName(info.param.page) + "_" +
                                    std::to_string(info.param.window.width()) + "x" +
                                    std::to_string(info.param.window.height());
                         });

} // namespace

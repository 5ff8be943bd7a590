/*
 * Checks the window's first size and its placement as plain calculations, with no window or
 * QApplication: a table of host and screen sizes, then one centring case.
 */
#include "window_geometry.h"

#include <gtest/gtest.h>

namespace {
struct SizeCase {
    const char* name;
    QSizeF host;
    QSize available;
    QSizeF expected;
};

class WindowSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSize, IsNarrowerAndTallerThanTheHostButFitsTheScreen) {
    EXPECT_EQ(initialWindowSize(GetParam().host, GetParam().available), GetParam().expected);
}

// A 1280 × 720 host gives 1152 × 864, nine tenths of the width and six fifths of the height; a
// lower screen cuts only the height, and an empty size sets no limit.
INSTANTIATE_TEST_SUITE_P(
    Screens, WindowSize,
    ::testing::Values(SizeCase{"FullHd", {1280, 720}, {1920, 1040}, {1152, 864}},
                      // 1920 × 1080 physical at ratio 1.5 is the same logical host window.
                      SizeCase{"FullHdAt150", {1920 / 1.5, 1080 / 1.5}, {1280, 690}, {1152, 690}},
                      SizeCase{"SmallLaptop", {1280, 720}, {1366, 728}, {1152, 728}},
                      SizeCase{"Unknown", {1280, 720}, QSize(), {1152, 864}}),
    [](const auto& info) { return std::string(info.param.name); });

// The area starts at y = 40, so centring that ignored its origin would fail.
TEST(WindowPlacement, IsCentredInTheAvailableArea) {
    const QRect rect = centredWindowRect({1152, 864}, QRect(0, 40, 1920, 1040));
    EXPECT_EQ(rect.size(), QSize(1152, 864));
    EXPECT_EQ(rect.center(), QRect(0, 40, 1920, 1040).center());
}
} // namespace

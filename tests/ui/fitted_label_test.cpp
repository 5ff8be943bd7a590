// Labels whose text changes at every reading take exactly the size of their text.
#include "theme.h"
#include "widgets/labels.h"

#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Sets a short, a longer and again the short text on one label, checking that its fixed size
// follows the text both ways.
TEST(FittedLabel, TakesTheSizeOfEachTextAndShrinksAgain) {
    std::unique_ptr<QLabel> label(plainLabel(Theme::font(14), 0xFF00FF00, nullptr));
    setFittedLabelText(label.get(), QStringLiteral("0.428W"));
    const QSize narrow = label->size();
    EXPECT_GE(narrow.width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
    EXPECT_EQ(label->minimumSize(), label->maximumSize());

    setFittedLabelText(label.get(), QStringLiteral("12345.67mW"));
    EXPECT_GT(label->width(), narrow.width());
    // Growing alone is not enough: a size that kept its largest value would fail here.
    setFittedLabelText(label.get(), QStringLiteral("0.428W"));
    EXPECT_EQ(label->size(), narrow);
}
} // namespace

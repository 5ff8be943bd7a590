#pragma once
#include <QString>
#include <cstdint>

class QFont;
class QLabel;
class QWidget;

// The styled labels every screen makes, in one place.

// A label that shows its text literally: values come from the meter and must not be able to
// inject markup.
[[nodiscard]] QLabel* plainLabel(const QFont& font, std::uint32_t argb, QWidget* parent);
void setLabelColor(QLabel* label, std::uint32_t argb);
// Sets the text only when it changed (rebuilds run at the reading rate).
void setLabelText(QLabel* label, const QString& text);
// For plain single-line labels whose text changes at every reading: the label takes exactly the
// size of its text, so a new text of the same width repaints it without laying its row out
// again (a label of fixed size does not ask its layout for room).
void setFittedLabelText(QLabel* label, const QString& text);

#pragma once
#include <QLabel>
#include <QString>
#include <cstdint>

class QFont;
class QWidget;

// The styled labels every screen makes, in one place.

// A plain-text label for texts of any length (what the meter sends, numbers it causes): it may be
// narrower than its text, and then shows each line elided with "…" and holds the whole text in
// its tooltip. text() is always the whole text. Its preferred width is the whole text's, its
// minimum that of "…", so a long text never pushes the controls around it away.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    // Hides QLabel::setText so that the tooltip follows the text.
    void setText(const QString& text);
    [[nodiscard]] QSize minimumSizeHint() const override;
    // Whether a line of the text is cut at the label's current width.
    [[nodiscard]] bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QRect textRect() const;
    void updateToolTip();
};

// A label that shows its text literally: values come from the meter and must not be able to
// inject markup.
[[nodiscard]] QLabel* plainLabel(const QFont& font, std::uint32_t argb, QWidget* parent);
// The same as an ElidedLabel, for meter texts and numbers.
[[nodiscard]] ElidedLabel* elidedLabel(const QFont& font, std::uint32_t argb, QWidget* parent);
void setLabelColor(QLabel* label, std::uint32_t argb);
// Sets the text only when it changed (rebuilds run at the reading rate).
void setLabelText(QLabel* label, const QString& text);
// For plain single-line labels whose text changes at every reading: the label takes exactly the
// size of its text, so a new text of the same width repaints it without laying its row out
// again (a label of fixed size does not ask its layout for room). An ElidedLabel takes at most
// `maxWidth` and elides a text wider than that.
void setFittedLabelText(QLabel* label, const QString& text, int maxWidth = QWIDGETSIZE_MAX);

/*
 * Makes the labels of the screens and updates them cheaply: the setters compare with what the
 * label already holds and return early when nothing changed. ElidedLabel measures its lines
 * against textRect() both to paint and to decide on the tooltip, so the two agree. Text reaches a
 * label through setLabelText(), which picks the right setText() for its class.
 */
#include "widgets/labels.h"
#include "theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QVariant>
#include <algorithm>

namespace {
const QString kEllipsis = QString(QChar(0x2026));

void styleLabel(QLabel* label, const QFont& font, std::uint32_t argb) {
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setLabelColor(label, argb);
}
} // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setText(const QString& text) {
    if (text == QLabel::text())
        return;
    // Qualified because the method hides the base's: an unqualified call would call itself without
    // end.
    QLabel::setText(text);
    updateToolTip();
}

// What the hint holds beyond the text (margins, indent) is kept and the text replaced by "…". A
// hint of 110 for a text of 100 leaves 10, and with a "…" of 12 the minimum is 22. A text shorter
// than "…" keeps its own width. Lines are measured here as one run, which can exceed the hint,
// hence the floor of 0.
QSize ElidedLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    const int ellipsis = fontMetrics().horizontalAdvance(kEllipsis);
    const int chrome = full.width() - fontMetrics().horizontalAdvance(QLabel::text());
    return {std::min(full.width(), std::max(0, chrome) + ellipsis), full.height()};
}

QRect ElidedLabel::textRect() const {
    // As QLabel places its text: inside the contents, less the margin and the indent.
    QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // indent() is -1 unless set; that counts as no indent here.
    const int indentation = std::max(0, indent());
    if (alignment() & Qt::AlignLeft)
        rect.setLeft(rect.left() + indentation);
    else if (alignment() & Qt::AlignRight)
        rect.setRight(rect.right() - indentation);
    return rect;
}

bool ElidedLabel::isElided() const {
    const int room = textRect().width();
    const QFontMetrics metrics = fontMetrics();
    const QStringList lines = QLabel::text().split(QLatin1Char('\n'));
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return metrics.horizontalAdvance(line) > room; });
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect rect = textRect();
    const QFontMetrics metrics = fontMetrics();
    QStringList lines = QLabel::text().split(QLatin1Char('\n'));
    // Each line is cut by itself, so short lines stay whole and the line count, and with it the
    // vertical placement, does not change.
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, rect.width());
    QPainter painter(this);
    style()->drawItemText(&painter, rect, int(alignment()), palette(), isEnabled(),
                          lines.join(QLatin1Char('\n')), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateToolTip();
}

// An empty tip removes the tooltip once the text fits again. Both the text and the width decide,
// so setText() and resizeEvent() each call this.
void ElidedLabel::updateToolTip() {
    const QString tip = isElided() ? QLabel::text() : QString();
    if (toolTip() != tip)
        setToolTip(tip);
}

QLabel* plainLabel(const QFont& font, std::uint32_t argb, QWidget* parent) {
    auto* label = new QLabel(parent);
    styleLabel(label, font, argb);
    return label;
}

ElidedLabel* elidedLabel(const QFont& font, std::uint32_t argb, QWidget* parent) {
    auto* label = new ElidedLabel(parent);
    styleLabel(label, font, argb);
    return label;
}

void setLabelColor(QLabel* label, std::uint32_t argb) {
    if (label->palette().color(QPalette::WindowText).rgba() == argb)
        return;
    // A changed copy is set back, so the label's other palette roles keep their colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(argb));
    label->setPalette(palette);
}

void setLabelText(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    // QLabel::setText() is not virtual: called through the base pointer it would skip
    // ElidedLabel's version, and the tooltip would keep the old text.
    if (auto* elided = qobject_cast<ElidedLabel*>(label))
        elided->setText(text);
    else
        label->setText(text);
}

void setFittedLabelText(QLabel* label, const QString& text, int maxWidth) {
    // Measuring shapes the text: only a new text or a new limit is measured again.
    static const char* const kLimit = "fittedMaxWidth";
    // The last limit is stored on the label itself. It is invalid before the first call, so that
    // call measures even when the text is already equal.
    const QVariant limit = label->property(kLimit);
    if (label->text() == text && limit.isValid() && limit.toInt() == maxWidth)
        return;
    label->setProperty(kLimit, maxWidth);
    setLabelText(label, text);
    // Measured here: QLabel's own size hint never goes below the size it was last fixed at.
    const QFontMetrics metrics(label->font());
    const QSize textSize =
        metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::AlignLeft, text)
            .size();
    QSize size = textSize.grownBy(label->contentsMargins());
    // Only an ElidedLabel can show that it was cut, so only it is capped: a text of 80 with a
    // limit of 50 becomes 50 wide, while a plain label stays at 80.
    if (qobject_cast<ElidedLabel*>(label))
        size.setWidth(std::min(size.width(), std::max(0, maxWidth)));
    label->setFixedSize(size);
}

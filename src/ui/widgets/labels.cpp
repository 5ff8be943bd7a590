#include "widgets/labels.h"
#include "theme.h"

#include <QFontMetrics>
#include <QLabel>

QLabel* plainLabel(const QFont& font, std::uint32_t argb, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setLabelColor(label, argb);
    return label;
}

void setLabelColor(QLabel* label, std::uint32_t argb) {
    if (label->palette().color(QPalette::WindowText).rgba() == argb)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::color(argb));
    label->setPalette(palette);
}

void setLabelText(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

void setFittedLabelText(QLabel* label, const QString& text) {
    if (label->text() == text)
        return;
    label->setText(text);
    // Measured here: QLabel's own size hint never goes below the size it was last fixed at.
    const QFontMetrics metrics(label->font());
    const QSize textSize =
        metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::AlignLeft, text)
            .size();
    const QMargins margins = label->contentsMargins();
    label->setFixedSize(textSize.grownBy(margins));
}

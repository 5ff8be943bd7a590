/*
 * Keeps a small label's text in step with an averaging window and its position in step with
 * another label. A refresh sets text, size and visibility; the position comes from the anchor's
 * geometry and font, and is worked out again whenever either label's size may have changed. Until
 * followBelow has named an anchor, placing does nothing.
 */
#include "widgets/averaging_marker.h"
#include "l10n.h"
#include "reading_average.h"
#include "theme.h"
#include "widgets/labels.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

namespace {
constexpr std::uint32_t kMarkerGrey = 0xFF9E9E9E;
} // namespace

AveragingMarker::AveragingMarker(int pixelSize, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFont(Theme::font(pixelSize));
    setLabelColor(this, kMarkerGrey);
    setAccessibleName(QStringLiteral("Averaging"));
    hide();
}

QString AveragingMarker::textOf(const AveragingWindow& window) {
    switch (window.kind) {
    case AveragingWindow::Kind::Count:
        return S::current().averagingCount().arg(window.count);
    case AveragingWindow::Kind::Seconds:
        // Up to six significant digits without trailing zeros: 5.0 gives 5, 2.5 stays 2.5.
        return S::current().averagingSeconds().arg(window.seconds, 0, 'g', 6);
    case AveragingWindow::Kind::Off:
        break;
    }
    return {};
}

void AveragingMarker::refresh(const AveragingWindow& window) {
    const QString shown = textOf(window);
    if (text() != shown) {
        setText(shown);
        // No layout sizes the marker, and place() reads height(), so the resize comes first.
        resize(sizeHint());
        place();
    }
    setVisible(!shown.isEmpty());
}

void AveragingMarker::setPixelSize(int pixelSize) {
    if (font().pixelSize() == pixelSize)
        return;
    setFont(Theme::font(pixelSize));
    resize(sizeHint());
    place();
}

void AveragingMarker::followBelow(QLabel* anchor) {
    m_anchor = anchor;
    anchor->installEventFilter(this);
    place();
}

bool AveragingMarker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_anchor && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QLabel::eventFilter(watched, event);
}

void AveragingMarker::place() {
    if (!m_anchor)
        return;
    // The anchor's text is centred in its height (a unit: " mW"); the marker starts where its
    // letters do and sits just below their baseline, inside the line.
    const QFontMetrics metrics(m_anchor->font());
    const QRect box = m_anchor->geometry();
    // With a box at top 10 and 40 high, a font height of 20, ascent 16 and descent 4, textTop is
    // 20 and the wanted y is 38. A marker 14 high must start by 36 to stay inside, so y is 36.
    const int textTop = box.top() + (box.height() - metrics.height()) / 2;
    const int x = box.left() + metrics.horizontalAdvance(QLatin1Char(' '));
    const int y =
        std::min(textTop + metrics.ascent() + metrics.descent() / 2, box.bottom() + 1 - height());
    move(x, std::max(box.top(), y));
}

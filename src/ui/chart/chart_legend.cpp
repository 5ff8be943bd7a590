/*
 * Shows coloured swatches with names in one row and shortens the names to a given width.
 * setEntries() and fitWidth() both go through elide(), which rebuilds the shown names from the
 * full ones and the last width given. sizeHint() and paintEvent() read only those shown names, so
 * the size asked for matches the row drawn.
 */
#include "chart/chart_legend.h"

#include "theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {
constexpr int kFontSize = 12;
} // namespace

ChartLegend::ChartLegend(QWidget* parent) : QWidget(parent) {
    setFont(Theme::font(kFontSize));
    // Mouse events pass through to the widget beneath the legend.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Legend"));
}

void ChartLegend::setEntries(const QList<Entry>& entries) {
    if (entries == m_entries)
        return;
    m_entries = entries;
    // Has to come before updateGeometry(), since sizeHint() measures the shortened names.
    elide(m_maxWidth);
    updateGeometry();
    update();
}

void ChartLegend::fitWidth(int maxWidth) {
    m_maxWidth = std::max(0, maxWidth);
    elide(m_maxWidth);
    // The bound matters when the swatches and gaps alone are wider than the room, which no
    // shortening of names can cure.
    resize(std::min(sizeHint().width(), m_maxWidth), height());
    update();
}

QStringList ChartLegend::shownNames() const {
    return m_shown;
}

int ChartLegend::fixedWidth() const {
    const auto n = int(m_entries.size());
    // Three entries take 3 * 19 + 2 * 12 = 81. Zero is handled apart, as the formula would give
    // -12.
    return n == 0 ? 0 : n * (kSwatchWidth + kSwatchGap) + (n - 1) * kEntryGap;
}

void ChartLegend::elide(int maxWidth) {
    const QFontMetrics metrics(font());
    QList<int> widths;
    for (const Entry& entry : std::as_const(m_entries))
        widths << metrics.horizontalAdvance(entry.name);
    // The widest cap on every name's width that lets the row fit: the short names keep their
    // length, the long ones share what is left.
    const int room = std::max(0, maxWidth - fixedWidth());
    int cap = widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
    const auto total = [&](int limit) {
        int sum = 0;
        for (const int width : std::as_const(widths))
            sum += std::min(width, limit);
        return sum;
    };
    // Names 20, 50 and 90 wide in a room of 120 get a cap of 50: the first two stay whole and the
    // third is cut to 50.
    if (total(cap) > room) {
        int low = 0;
        int high = cap;
        while (low < high) {
            // Rounded up, because with low 4 and high 5 a rounded down middle would be 4 again and
            // the loop would not end.
            const int mid = (low + high + 1) / 2;
            if (total(mid) <= room)
                low = mid;
            else
                high = mid - 1;
        }
        cap = low;
    }
    // Built anew from the full names each time, so a legend that gets wider shows them at length
    // again.
    m_shown.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_shown << (widths[i] <= cap ? m_entries[i].name
                                     : metrics.elidedText(m_entries[i].name, Qt::ElideRight, cap));
}

QSize ChartLegend::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = fixedWidth();
    for (const QString& name : m_shown)
        width += metrics.horizontalAdvance(name);
    return {width, metrics.height()};
}

void ChartLegend::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const int middle = height() / 2;
    // drawText() at a point takes the text's baseline, not its top: in a height of 20, a font 16
    // high with an ascent of 12 has it at 2 + 12 = 14.
    const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    int x = 0;
    for (qsizetype i = 0; i < m_entries.size() && i < m_shown.size(); ++i) {
        // A short thick stroke of the curve's colour.
        painter.fillRect(QRect(x, middle - kSwatchHeight / 2, kSwatchWidth, kSwatchHeight),
                         Theme::color(m_entries[i].color));
        x += kSwatchWidth + kSwatchGap;
        painter.setPen(Theme::color(Theme::white70));
        painter.drawText(QPoint(x, baseline), m_shown[i]);
        x += metrics.horizontalAdvance(m_shown[i]) + kEntryGap;
    }
}

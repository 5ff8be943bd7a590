#include "widgets/stability_panel.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "reading_figures.h"
#include "theme.h"
#include "widgets/rounded_button.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace {
constexpr int kCaptionSize = 11;
constexpr int kFigureSize = 12;
constexpr int kRowHeight = 19;
constexpr int kColumnGap = 10;
// How narrow the gaps between columns may get before a caption or figure is cut.
constexpr int kLeastGap = 4;
constexpr int kLabelGap = 8;
const QSize kWindowButtonSize(84, 18);
// The widest figure a column is made for; wider ones (absurd readings) are elided.
const QString kWidestPower = QStringLiteral("-888.888");
const QString kWidestCount = QStringLiteral("8888888");

const QString& field(const StabilityTexts& texts, int figure) {
    const QString* fields[StabilityPanel::kFigures] = {
        &texts.count,      &texts.mean,    &texts.deviation, &texts.rsd,
        &texts.peakToPeak, &texts.minimum, &texts.maximum};
    return *fields[figure];
}

// The width each figure column asks for: its widest figure or its caption.
int naturalWidth(int figure, const QString& caption) {
    const QFontMetrics metrics(Theme::font(kFigureSize));
    const QFontMetrics captionMetrics(Theme::font(kCaptionSize));
    return std::max(metrics.horizontalAdvance(figure == 0 ? kWidestCount : kWidestPower),
                    captionMetrics.horizontalAdvance(caption));
}

// Whether `room` takes every column at its `whole` width with the least gaps.
bool fitsWhole(const std::array<int, StabilityPanel::kFigures>& whole, int room) {
    int needed = StabilityPanel::kFigures * kLeastGap;
    for (const int width : whole)
        needed += width;
    return needed <= room;
}
} // namespace

StabilityPanel::StabilityPanel(ReadingFigures& figures, const Data& data, QWidget* parent)
    : QWidget(parent), m_figures(figures), m_data(data),
      m_windowButton(new RoundedButton(
          QString(), RoundedButton::figureLineStyle(kWindowButtonSize, kCaptionSize), this)) {
    setAccessibleName(QStringLiteral("Stability"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_windowButton, &QAbstractButton::clicked, this, &StabilityPanel::stepWindow);
    refresh();
}

void StabilityPanel::refresh() {
    const S& s = S::current();
    const StabilityFigures& stability = m_figures.stability();
    const StabilityTable table =
        stabilityTable(stability.run(), m_figures.windowStabilityNow(), m_data.readout(),
                       WattBands{Global::meter().fullScale0, Global::meter().fullScale1});
    const std::array<QString, kFigures> names = {
        s.stabilityCount(),      s.stabilityMean(), s.stabilitySd(), s.stabilityRsd(),
        s.stabilityPeakToPeak(), s.stabilityMin(),  s.stabilityMax()};
    // The table's unit stands once, in its title; a column in another unit (the spread in dB
    // beside levels in dBm) says its own. The RSD is a percentage by its name.
    const QString& levelUnit = table.units[1];
    const QString title = s.stabilityCaptionUnit().arg(s.stability(), levelUnit);
    std::array<QString, kFigures> captions;
    for (std::size_t figure = 0; figure < kFigures; ++figure) {
        const QString& unit = table.units[figure];
        const bool ownUnit = figure != 3 && !unit.isEmpty() && unit != levelUnit;
        captions[figure] =
            ownUnit ? s.stabilityCaptionUnit().arg(names[figure], unit) : names[figure];
    }
    const QString windowText = stabilityWindowText(stability.windowLength());
    m_windowButton->setLabel(s.stabilityWindow().arg(windowText));
    const bool filling = stability.windowFilling();
    const QString fillingText =
        filling ? s.stabilityWindowFilling().arg(stability.coveredMs() / 1000).arg(windowText)
                : QString();
    m_windowButton->setToolTip(fillingText);
    std::array<int, kFigures> whole{};
    std::array<int, kFigures> figuresWhole{};
    const QFontMetrics figureMetrics(Theme::font(kFigureSize));
    const QFontMetrics captionMetrics(Theme::font(kCaptionSize));
    for (std::size_t figure = 0; figure < kFigures; ++figure) {
        figuresWhole[figure] =
            std::max(figureMetrics.horizontalAdvance(field(table.rows[RunRow], int(figure))),
                     figureMetrics.horizontalAdvance(field(table.rows[WindowRow], int(figure))));
        whole[figure] =
            std::max(figuresWhole[figure], captionMetrics.horizontalAdvance(captions[figure]));
    }
    // Advances are rounded to whole pixels; elision measures the exact ones.
    for (std::size_t figure = 0; figure < kFigures; ++figure) {
        ++figuresWhole[figure];
        ++whole[figure];
    }
    // The screens refresh many times a second, mostly with a few new figures: only their cells
    // repaint.
    if (captions != m_captions || title != m_title || s.stabilityRun() != m_runLabel ||
        filling != m_filling || whole != m_whole) {
        m_whole = whole;
        m_figuresWhole = figuresWhole;
        m_captions = captions;
        m_title = title;
        m_runLabel = s.stabilityRun();
        m_filling = filling;
        update();
    } else {
        for (const Row row : {RunRow, WindowRow})
            for (int figure = 0; figure < kFigures; ++figure)
                if (field(table.rows[row], figure) != field(m_texts[row], figure))
                    update(cellRect(1 + row, figure));
    }
    m_whole = whole;
    m_figuresWhole = figuresWhole;
    m_texts = table.rows;
}

QString StabilityPanel::figureText(Row row, int figure) const {
    return field(m_texts[row], figure);
}

QString StabilityPanel::shownText(Row row, int figure) const {
    const QFontMetrics metrics(Theme::font(kFigureSize));
    return metrics.elidedText(figureText(row, figure), Qt::ElideRight,
                              layout().columns[std::size_t(figure)].width);
}

QString StabilityPanel::shownTitle() const {
    const QFontMetrics metrics(Theme::font(kCaptionSize));
    return metrics.elidedText(m_title, Qt::ElideRight, labelColumnWidth() - kLabelGap);
}

QString StabilityPanel::shownCaption(int figure) const {
    const QFontMetrics metrics(Theme::font(kCaptionSize));
    return metrics.elidedText(caption(figure), Qt::ElideRight,
                              layout().columns[std::size_t(figure)].width);
}

int StabilityPanel::labelColumnWidth() const {
    return layout().labelColumn;
}

QSize StabilityPanel::sizeHint() const {
    int width = labelColumnWidth();
    for (int figure = 0; figure < kFigures; ++figure)
        width += naturalWidth(figure, m_captions[std::size_t(figure)]) + kColumnGap;
    return {width, 3 * kRowHeight};
}

QSize StabilityPanel::minimumSizeHint() const {
    // Room for the row labels and a few characters of each figure.
    return {labelColumnWidth() + kFigures * 24, 3 * kRowHeight};
}

const StabilityPanel::Layout& StabilityPanel::layout() const {
    if (m_layout.width == width() && m_layout.runLabel == m_runLabel &&
        m_layout.captions == m_captions && m_layout.whole == m_whole &&
        m_layout.figuresWhole == m_figuresWhole)
        return m_layout;
    m_layout.width = width();
    m_layout.runLabel = m_runLabel;
    m_layout.captions = m_captions;
    m_layout.whole = m_whole;
    m_layout.figuresWhole = m_figuresWhole;
    const QFontMetrics captionMetrics(Theme::font(kCaptionSize));
    const int label =
        std::max(kWindowButtonSize.width(), captionMetrics.horizontalAdvance(m_runLabel)) +
        kLabelGap;
    m_layout.labelColumn = label;
    // The figure columns share what the label column leaves, in proportion to what they ask.
    std::array<int, kFigures> natural{};
    int asked = 0;
    for (int figure = 0; figure < kFigures; ++figure) {
        natural[std::size_t(figure)] = naturalWidth(figure, m_captions[std::size_t(figure)]);
        asked += natural[std::size_t(figure)] + kColumnGap;
    }
    const int room = std::max(0, width() - label);
    const std::array<int, kFigures>* floors = fitsWhole(m_whole, room)          ? &m_whole
                                              : fitsWhole(m_figuresWhole, room) ? &m_figuresWhole
                                                                                : nullptr;
    if (asked <= room || !floors) {
        // Room for every figure a column is made for, or not even for what shows now: each
        // column gets its share of what it asks.
        const double scale = std::min(1.0, double(room) / asked);
        double left = label;
        for (int figure = 0; figure < kFigures; ++figure) {
            const double share = (natural[std::size_t(figure)] + kColumnGap) * scale;
            m_layout.columns[std::size_t(figure)] = {int(left),
                                                     std::max(0, int(share) - kColumnGap / 2)};
            left += share;
        }
        return m_layout;
    }
    // Short of room: every column keeps its caption and figures whole (or, shorter still, its
    // figures), the gaps narrow to
    // kLeastGap if they must, and what is left goes to the columns in proportion to the room
    // their widest possible figure would want beyond that.
    int wholeSum = 0;
    int spare = 0;
    for (int figure = 0; figure < kFigures; ++figure) {
        wholeSum += (*floors)[std::size_t(figure)];
        spare += std::max(0, natural[std::size_t(figure)] - (*floors)[std::size_t(figure)]);
    }
    const int gap = std::clamp((room - wholeSum) / kFigures, kLeastGap, kColumnGap);
    const double share =
        spare > 0 ? std::clamp(double(room - wholeSum - gap * kFigures) / spare, 0.0, 1.0) : 0.0;
    double left = label;
    for (int figure = 0; figure < kFigures; ++figure) {
        const int whole = (*floors)[std::size_t(figure)];
        const double width = whole + share * std::max(0, natural[std::size_t(figure)] - whole);
        m_layout.columns[std::size_t(figure)] = {int(left), int(std::ceil(width))};
        left += width + gap;
    }
    return m_layout;
}

QRect StabilityPanel::cellRect(int row, int figure) const {
    const Column column = layout().columns[std::size_t(figure)];
    return {column.left, row * kRowHeight, column.width, kRowHeight};
}

void StabilityPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_windowButton->move(0, 2 * kRowHeight + (kRowHeight - kWindowButtonSize.height()) / 2);
}

void StabilityPanel::paintEvent(QPaintEvent* event) {
    // Mostly a few figure cells are repainted; only what they touch is laid out and drawn.
    const QRect dirty = event->rect();
    QPainter painter(this);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // Figures line up on their last digit, under the right end of their caption.
    const int figureFlags = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    const QRect captionRow(0, 0, width(), 2 * kRowHeight);
    if (dirty.intersects(captionRow)) {
        const QFont captionFont = Theme::font(kCaptionSize);
        const QFontMetrics captionMetrics(captionFont);
        painter.setFont(captionFont);
        painter.setPen(Theme::color(Theme::white54));
        for (int figure = 0; figure < kFigures; ++figure) {
            const QRect cell = cellRect(0, figure);
            if (dirty.intersects(cell))
                painter.drawText(cell, figureFlags, shownCaption(figure));
        }
        const int label = labelColumnWidth() - kLabelGap;
        if (dirty.intersects(QRect(0, 0, label, 2 * kRowHeight))) {
            painter.drawText(QRect(0, 0, label, kRowHeight), flags, shownTitle());
            painter.drawText(QRect(0, kRowHeight, label, kRowHeight), flags, m_runLabel);
        }
    }

    painter.setFont(Theme::font(kFigureSize));
    for (const Row row : {RunRow, WindowRow}) {
        // A window still filling is dimmed: its figures cover less than its length.
        painter.setPen(
            Theme::color(row == WindowRow && m_filling ? Theme::white54 : Theme::primary));
        for (int figure = 0; figure < kFigures; ++figure)
            if (dirty.intersects(cellRect(1 + row, figure)))
                painter.drawText(cellRect(1 + row, figure), figureFlags, shownText(row, figure));
    }
}

bool StabilityPanel::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    for (const Row row : {RunRow, WindowRow})
        for (int figure = 0; figure < kFigures; ++figure)
            if (cellRect(1 + row, figure).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), figureText(row, figure), this);
                return true;
            }
    QToolTip::hideText();
    event->ignore();
    return true;
}

void StabilityPanel::stepWindow() {
    m_figures.setStabilityWindow(nextStabilityWindow(m_figures.stability().windowLength()));
    refresh();
}

#include "widgets/stability_panel.h"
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
constexpr int kLabelGap = 8;
const QSize kWindowButtonSize(84, 18);
// The widest figure a column is made for; wider ones (absurd readings) are elided.
const QString kWidestPower = QStringLiteral("-888.88mW");
const QString kWidestCount = QStringLiteral("8888888");

const QString& field(const StabilityTexts& texts, int figure) {
    const QString* fields[StabilityPanel::kFigures] = {
        &texts.count,      &texts.mean,    &texts.deviation, &texts.rsd,
        &texts.peakToPeak, &texts.minimum, &texts.maximum};
    return *fields[figure];
}

// The width each figure column asks for.
int naturalWidth(int figure) {
    const QFontMetrics metrics(Theme::font(kFigureSize));
    return metrics.horizontalAdvance(figure == 0 ? kWidestCount : kWidestPower);
}
} // namespace

StabilityPanel::StabilityPanel(ReadingFigures& figures, QWidget* parent)
    : QWidget(parent), m_figures(figures), m_windowButton([this] {
          RoundedButton::Style style;
          style.size = kWindowButtonSize;
          style.radius = 6;
          style.background = Theme::card;
          style.textColor = Theme::white70;
          style.textSize = kCaptionSize;
          return new RoundedButton(QString(), style, this);
      }()) {
    setAccessibleName(QStringLiteral("Stability"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_windowButton, &QAbstractButton::clicked, this, &StabilityPanel::stepWindow);
    refresh();
}

void StabilityPanel::refresh() {
    const S& s = S::current();
    const std::array<QString, kFigures> captions = {
        s.stabilityCount(),      s.stabilityMean(), s.stabilitySd(), s.stabilityRsd(),
        s.stabilityPeakToPeak(), s.stabilityMin(),  s.stabilityMax()};
    const std::array<StabilityTexts, 2> texts = {stabilityTexts(m_figures.stability().run()),
                                                 stabilityTexts(m_figures.windowStabilityNow())};
    m_windowButton->setLabel(
        s.stabilityWindow().arg(stabilityWindowText(m_figures.stability().windowLength())));
    // The screens refresh many times a second, mostly with a few new figures: only their cells
    // repaint.
    if (captions != m_captions || s.stability() != m_title || s.stabilityRun() != m_runLabel) {
        m_captions = captions;
        m_title = s.stability();
        m_runLabel = s.stabilityRun();
        update();
    } else {
        for (const Row row : {RunRow, WindowRow})
            for (int figure = 0; figure < kFigures; ++figure)
                if (field(texts[row], figure) != field(m_texts[row], figure))
                    update(cellRect(1 + row, figure));
    }
    m_texts = texts;
}

QString StabilityPanel::figureText(Row row, int figure) const {
    return field(m_texts[row], figure);
}

QString StabilityPanel::shownText(Row row, int figure) const {
    const QFontMetrics metrics(Theme::font(kFigureSize));
    return metrics.elidedText(figureText(row, figure), Qt::ElideRight,
                              layout().columns[std::size_t(figure)].width);
}

int StabilityPanel::labelColumnWidth() const {
    return layout().labelColumn;
}

QSize StabilityPanel::sizeHint() const {
    int width = labelColumnWidth();
    for (int figure = 0; figure < kFigures; ++figure)
        width += naturalWidth(figure) + kColumnGap;
    return {width, 3 * kRowHeight};
}

QSize StabilityPanel::minimumSizeHint() const {
    // Room for the row labels and a few characters of each figure.
    return {labelColumnWidth() + kFigures * 24, 3 * kRowHeight};
}

const StabilityPanel::Layout& StabilityPanel::layout() const {
    if (m_layout.width == width() && m_layout.runLabel == m_runLabel)
        return m_layout;
    m_layout.width = width();
    m_layout.runLabel = m_runLabel;
    const QFontMetrics captionMetrics(Theme::font(kCaptionSize));
    const int label =
        std::max(kWindowButtonSize.width(), captionMetrics.horizontalAdvance(m_runLabel)) +
        kLabelGap;
    m_layout.labelColumn = label;
    // The figure columns share what the label column leaves, in proportion to what they ask.
    std::array<int, kFigures> natural{};
    int asked = 0;
    for (int figure = 0; figure < kFigures; ++figure) {
        natural[std::size_t(figure)] = naturalWidth(figure);
        asked += natural[std::size_t(figure)] + kColumnGap;
    }
    const double scale = std::min(1.0, double(std::max(0, width() - label)) / asked);
    double left = label;
    for (int figure = 0; figure < kFigures; ++figure) {
        const double share = (natural[std::size_t(figure)] + kColumnGap) * scale;
        m_layout.columns[std::size_t(figure)] = {int(left),
                                                 std::max(0, int(share) - kColumnGap / 2)};
        left += share;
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
    const QRect captionRow(0, 0, width(), 2 * kRowHeight);
    if (dirty.intersects(captionRow)) {
        const QFont captionFont = Theme::font(kCaptionSize);
        const QFontMetrics captionMetrics(captionFont);
        painter.setFont(captionFont);
        painter.setPen(Theme::color(Theme::white54));
        for (int figure = 0; figure < kFigures; ++figure) {
            const QRect cell = cellRect(0, figure);
            if (dirty.intersects(cell))
                painter.drawText(cell, flags,
                                 captionMetrics.elidedText(m_captions[std::size_t(figure)],
                                                           Qt::ElideRight, cell.width()));
        }
        const int label = labelColumnWidth() - kLabelGap;
        if (dirty.intersects(QRect(0, 0, label, 2 * kRowHeight))) {
            painter.drawText(QRect(0, 0, label, kRowHeight), flags,
                             captionMetrics.elidedText(m_title, Qt::ElideRight, label));
            painter.drawText(QRect(0, kRowHeight, label, kRowHeight), flags, m_runLabel);
        }
    }

    painter.setFont(Theme::font(kFigureSize));
    painter.setPen(Theme::color(Theme::primary));
    for (const Row row : {RunRow, WindowRow})
        for (int figure = 0; figure < kFigures; ++figure)
            if (dirty.intersects(cellRect(1 + row, figure)))
                painter.drawText(cellRect(1 + row, figure), flags, shownText(row, figure));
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

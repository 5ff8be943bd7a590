#include "widgets/stability_panel.h"
#include "data_process.h"
#include "l10n.h"
#include "theme.h"
#include "widgets/rounded_button.h"

#include <QHelpEvent>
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

StabilityPanel::StabilityPanel(Data& data, QWidget* parent)
    : QWidget(parent), m_data(data), m_windowButton([this] {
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
    m_captions = {s.stabilityCount(),      s.stabilityMean(), s.stabilitySd(), s.stabilityRsd(),
                  s.stabilityPeakToPeak(), s.stabilityMin(),  s.stabilityMax()};
    m_title = s.stability();
    m_runLabel = s.stabilityRun();
    m_texts[RunRow] = stabilityTexts(m_data.stability().run());
    m_texts[WindowRow] = stabilityTexts(m_data.windowStabilityNow());
    m_windowButton->setLabel(
        s.stabilityWindow().arg(stabilityWindowText(m_data.stability().windowLength())));
    update();
}

QString StabilityPanel::figureText(Row row, int figure) const {
    return field(m_texts[row], figure);
}

QString StabilityPanel::shownText(Row row, int figure) const {
    const QFontMetrics metrics(Theme::font(kFigureSize));
    return metrics.elidedText(figureText(row, figure), Qt::ElideRight,
                              figureColumns()[std::size_t(figure)].width);
}

int StabilityPanel::labelColumnWidth() const {
    const QFontMetrics metrics(Theme::font(kCaptionSize));
    return std::max(kWindowButtonSize.width(), metrics.horizontalAdvance(m_runLabel)) + kLabelGap;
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

std::array<StabilityPanel::Column, StabilityPanel::kFigures> StabilityPanel::figureColumns() const {
    // The figure columns share what the label column leaves, in proportion to what they ask.
    const int label = labelColumnWidth();
    int asked = 0;
    for (int figure = 0; figure < kFigures; ++figure)
        asked += naturalWidth(figure) + kColumnGap;
    const double scale = std::min(1.0, double(std::max(0, width() - label)) / asked);
    std::array<Column, kFigures> columns{};
    double left = label;
    for (int figure = 0; figure < kFigures; ++figure) {
        const double share = (naturalWidth(figure) + kColumnGap) * scale;
        columns[std::size_t(figure)] = {int(left), std::max(0, int(share) - kColumnGap / 2)};
        left += share;
    }
    return columns;
}

QRect StabilityPanel::cellRect(int row, int figure) const {
    const Column column = figureColumns()[std::size_t(figure)];
    return {column.left, row * kRowHeight, column.width, kRowHeight};
}

void StabilityPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_windowButton->move(0, 2 * kRowHeight + (kRowHeight - kWindowButtonSize.height()) / 2);
}

void StabilityPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont captionFont = Theme::font(kCaptionSize);
    const QFontMetrics captionMetrics(captionFont);
    painter.setFont(captionFont);
    painter.setPen(Theme::color(Theme::white54));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    for (int figure = 0; figure < kFigures; ++figure) {
        const QRect cell = cellRect(0, figure);
        painter.drawText(cell, flags,
                         captionMetrics.elidedText(m_captions[std::size_t(figure)], Qt::ElideRight,
                                                   cell.width()));
    }
    const int label = labelColumnWidth() - kLabelGap;
    painter.drawText(QRect(0, 0, label, kRowHeight), flags,
                     captionMetrics.elidedText(m_title, Qt::ElideRight, label));
    painter.drawText(QRect(0, kRowHeight, label, kRowHeight), flags, m_runLabel);

    painter.setFont(Theme::font(kFigureSize));
    painter.setPen(Theme::color(Theme::primary));
    for (const Row row : {RunRow, WindowRow})
        for (int figure = 0; figure < kFigures; ++figure)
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
    m_data.setStabilityWindow(nextStabilityWindow(m_data.stability().windowLength()));
    refresh();
}

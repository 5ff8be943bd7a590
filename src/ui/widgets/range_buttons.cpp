/*
 * Builds four buttons whose place in the row differs from the range they select. A click goes
 * straight to Controls::setRange, and nothing is recoloured at that point. refresh copies labels
 * and colours from the shared meter values, so it has to be called again after those change.
 */
#include "widgets/range_buttons.h"
#include "command_helpers.h"
#include "controls.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "theme.h"
#include "widgets/icon_button.h"
#include "widgets/material_icons.h"

#include <QHBoxLayout>

namespace {
// Position on screen -> the range it selects (3 is automatic ranging).
constexpr int kRangeOfPosition[4] = {3, 0, 1, 2};
// In order of position, like kRangeOfPosition: an entry moved in one table must move in the other.
constexpr char16_t kIconOfPosition[4] = {MaterialIcon::autorenew, MaterialIcon::sort,
                                         MaterialIcon::viewStream, MaterialIcon::viewAgenda};
} // namespace

RangeButtons::RangeButtons(Controls& controls, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(8);
    row->addStretch();
    for (int position = 0; position < 4; ++position) {
        IconButton::Style style;
        style.size = QSize(70, 66);
        style.radius = 18;
        style.border = 0x42000000;
        style.background = position < 3 ? Theme::dialogBackground : Theme::card;
        auto* button = new IconButton(kIconOfPosition[position], style, this);
        const int range = kRangeOfPosition[position];
        // The range is captured by value, as it ends with each turn of the loop; the first button
        // sends 3, the last 2. Controls is captured by reference and must outlive the buttons.
        connect(button, &QAbstractButton::clicked, this,
                [&controls, range] { controls.setRange(range); });
        m_buttons[position] = button;
        row->addWidget(button);
    }
    refresh();
}

QList<QWidget*> RangeButtons::focusOrder() const {
    return QList<QWidget*>(std::begin(m_buttons), std::end(m_buttons));
}

void RangeButtons::refresh() {
    // Listed by position, not by range, hence Bt3 first. The labels below follow the same order.
    const std::uint32_t colours[4] = {Global::meter().colorRangeBt3, Global::meter().colorRangeBt0,
                                      Global::meter().colorRangeBt1, Global::meter().colorRangeBt2};
    const QString labels[4] = {S::current().auto_(), Global::meter().rangeLabel0,
                               Global::meter().rangeLabel1, Global::meter().rangeLabel2};
    for (int position = 0; position < 4; ++position) {
        m_buttons[position]->setColor(colours[position]);
        m_buttons[position]->setLabel(labels[position]);
    }
}

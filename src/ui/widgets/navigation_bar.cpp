/*
 * Lays out one button per page index and marks the current page among them. A click stores its
 * index in Global::currentPageIndex and then emits tapped(); it leaves the colours alone, so the
 * highlight moves only when refresh() is called. Icons, labels and items are all looked up by the
 * same page index.
 */
#include "widgets/navigation_bar.h"
#include "global.h"
#include "l10n.h"
#include "theme.h"
#include "widgets/icon_button.h"
#include "widgets/material_icons.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
constexpr char16_t kIcons[kPageCount] = {MaterialIcon::numbers, MaterialIcon::graphicEq,
                                         MaterialIcon::check, MaterialIcon::devices,
                                         MaterialIcon::centerFocusStrong};
constexpr std::uint32_t kUnselected = 0x99FFFFFF;
} // namespace

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent) {
    // The 56-pixel items plus the 2-pixel margins above and below.
    setFixedHeight(60);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(0);
    for (int index = 0; index < kPageCount; ++index) {
        IconButton::Style style;
        style.size = QSize(140, 56);
        style.iconSize = 24;
        style.labelSize = 12;
        auto* item = new IconButton(kIcons[index], style, this);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        item->setMinimumWidth(80);
        // Expanding can widen an item only as far as its maximum allows, so the limit is lifted; a
        // narrow window can press the items down to 80 pixels.
        item->setMaximumWidth(QWIDGETSIZE_MAX);
        connect(item, &QAbstractButton::clicked, this, [this, index] {
            // Set before the signal, so that a slot reading the global already finds the new page.
            Global::currentPageIndex = index;
            emit tapped(index);
        });
        m_items[index] = item;
        row->addWidget(item);
    }
    refresh();
}

QList<QWidget*> NavigationBar::focusOrder() const {
    return QList<QWidget*>(std::begin(m_items), std::end(m_items));
}

void NavigationBar::refresh() {
    // Fetched on each call, so a change of language reaches the items only through refresh(). The
    // order must match kIcons.
    const QString labels[kPageCount] = {S::current().digital(), S::current().chart(),
                                        S::current().calibrate(), S::current().device(),
                                        S::current().tuning()};
    for (int index = 0; index < kPageCount; ++index) {
        m_items[index]->setLabel(labels[index]);
        m_items[index]->setColor(index == Global::currentPageIndex ? Theme::primary : kUnselected);
        // Gives assistive tools the selection that is otherwise shown by colour; the empty string
        // clears it from an item that was selected before.
        m_items[index]->setAccessibleDescription(
            index == Global::currentPageIndex ? QStringLiteral("selected") : QString());
    }
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::appBar));
}

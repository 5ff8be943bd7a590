#pragma once
// Checks a widget tree the way a user looks at a window: every visible control lies inside its
// parent (so inside the window), except where its parent scrolls it, no two visible siblings
// overlap, and no figure of a stability table is elided. The connect button floats over the title
// bar and the body by design; it may lie over those, but not over anything shown in them. The chart
// canvas draws its labels around its chart area; its area is what has to lie inside.
#include "chart/chart_canvas.h"
#include "widgets/connect_button.h"
#include "widgets/stability_panel.h"

#include <QAbstractScrollArea>
#include <QScrollArea>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace uitest {

[[nodiscard]] inline std::string widgetPath(const QWidget* widget) {
    std::string path;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QString name = w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName();
        path = std::string(w->metaObject()->className()) +
               (name.isEmpty() ? "" : "(" + name.toStdString() + ")") +
               (path.empty() ? "" : "/" + path);
        if (w->isWindow())
            break;
    }
    return path;
}

[[nodiscard]] inline QList<QWidget*> visibleChildren(const QWidget* widget) {
    QList<QWidget*> children;
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && child->isVisible())
            children.append(child);
    }
    return children;
}

// The part of `widget` that has to lie inside its parent, in the parent's coordinates.
[[nodiscard]] inline QRect placedRect(const QWidget* widget) {
    if (auto* canvas = qobject_cast<const ChartCanvas*>(widget))
        return canvas->chartArea().toAlignedRect().translated(canvas->pos());
    return widget->geometry();
}

// The shown controls in `root`'s subtree (widgets without visible children), as far as they are
// visible through their ancestors, in the coordinates of `frame`.
inline void collectLeaves(QWidget* root, QWidget* frame, QRect clip, QList<QRect>& leaves,
                          QList<QWidget*>& widgets) {
    const QRect shown = clip.intersected(QRect(root->mapTo(frame, QPoint(0, 0)), root->size()));
    const QList<QWidget*> children = visibleChildren(root);
    if (children.isEmpty()) {
        if (!shown.isEmpty()) {
            leaves.append(shown);
            widgets.append(root);
        }
        return;
    }
    for (QWidget* child : children)
        collectLeaves(child, frame, shown, leaves, widgets);
}

inline void expectFloatingClear(QWidget* floating, QWidget* sibling) {
    QWidget* parent = floating->parentWidget();
    QList<QRect> leaves;
    QList<QWidget*> widgets;
    collectLeaves(sibling, parent, parent->rect(), leaves, widgets);
    for (qsizetype i = 0; i < leaves.size(); ++i)
        EXPECT_FALSE(floating->geometry().intersects(leaves[i]))
            << widgetPath(floating) << " lies over " << widgetPath(widgets[i]);
}

// Every figure of a table and its caption shows whole, never elided.
inline void expectNoElidedFigure(const StabilityPanel& panel) {
    EXPECT_EQ(panel.shownTitle(), panel.title()) << widgetPath(&panel);
    for (int figure = 0; figure < StabilityPanel::kFigures; ++figure) {
        EXPECT_EQ(panel.shownCaption(figure), panel.caption(figure)) << widgetPath(&panel);
        for (const auto row : {StabilityPanel::RunRow, StabilityPanel::WindowRow})
            EXPECT_EQ(panel.shownText(row, figure), panel.figureText(row, figure))
                << widgetPath(&panel) << " row " << row << " figure " << figure;
    }
}

inline void expectFits(QWidget* widget) {
    if (auto* panel = qobject_cast<StabilityPanel*>(widget))
        expectNoElidedFigure(*panel);
    const QList<QWidget*> children = visibleChildren(widget);
    // A scroll area's content may reach past its viewport where it scrolls.
    bool scrollsX = false;
    bool scrollsY = false;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
        area && area->viewport() == widget) {
        scrollsX = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        scrollsY = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    }
    for (QWidget* child : children) {
        const QRect r = placedRect(child);
        if (!scrollsX) {
            EXPECT_GE(r.left(), 0) << widgetPath(child) << " is cut at the left";
            EXPECT_LE(r.right(), widget->width() - 1)
                << widgetPath(child) << " is cut at the right";
        }
        if (!scrollsY) {
            EXPECT_GE(r.top(), 0) << widgetPath(child) << " is cut at the top";
            EXPECT_LE(r.bottom(), widget->height() - 1)
                << widgetPath(child) << " is cut at the bottom";
        }
    }
    for (qsizetype a = 0; a < children.size(); ++a)
        for (qsizetype b = a + 1; b < children.size(); ++b) {
            QWidget* first = children[a];
            QWidget* second = children[b];
            if (!placedRect(first).intersects(placedRect(second)))
                continue;
            if (qobject_cast<ConnectButton*>(first))
                expectFloatingClear(first, second);
            else if (qobject_cast<ConnectButton*>(second))
                expectFloatingClear(second, first);
            else
                ADD_FAILURE() << widgetPath(first) << " overlaps " << widgetPath(second);
        }
    for (QWidget* child : children)
        expectFits(child);
}

} // namespace uitest

/*
 * Scales the host's size into a starting size, cuts each side down separately to the available
 * area, and places the rounded size around that area's centre.
 */
#include "window_geometry.h"

#include <algorithm>

QSizeF initialWindowSize(QSizeF hostLogicalSize, QSize availableArea) {
    QSizeF size(hostLogicalSize.width() * 0.9, hostLogicalSize.height() * 1.2);
    // A default QSize is invalid and leaves the scaled size uncut.
    if (availableArea.isValid())
        size = QSizeF(std::min<qreal>(size.width(), availableArea.width()),
                      std::min<qreal>(size.height(), availableArea.height()));
    return size;
}

QRect centredWindowRect(QSizeF windowSize, QRect availableArea) {
    const QSize size = windowSize.toSize();
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(availableArea.center());
    return rect;
}

/*
 * Shows text rows as a vertical wheel around the current row and moves it by mouse wheel, drag,
 * tap or keys. Each of these inputs ends in setCurrentIndex, which clamps to the list, repaints
 * and emits, so callers may pass an index past either end and the wheel stops there without
 * wrapping. m_dragOffset shifts the rows by a part of a row during a drag, and setEntryText puts a
 * text in the centre row's place without turning the wheel.
 */
#include "widgets/wheel_list.h"
#include "theme.h"
#include "widgets/focus_frame.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

WheelList::WheelList(QStringList rows, QWidget* parent) : QWidget(parent), m_rows(std::move(rows)) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(kRowHeight * 5);
    setAccessibleName(QStringLiteral("Wavelength list"));
}

void WheelList::setCurrentIndex(int index) {
    if (m_rows.isEmpty())
        return;
    index = std::clamp(index, 0, int(m_rows.size()) - 1);
    if (index == m_current)
        return;
    m_current = index;
    setAccessibleDescription(m_rows.at(index));
    update();
    // Emitted last, when the index and the description are already new, because a handler may call
    // back into the wheel, as the wavelength pop-up does with setEntryText.
    emit currentIndexChanged(index);
}

void WheelList::setEntryText(const QString& text, bool refused) {
    if (text == m_entryText && refused == m_entryRefused)
        return;
    m_entryText = text;
    m_entryRefused = refused;
    const int index = std::clamp(m_current, 0, int(m_rows.size()) - 1);
    // Clearing the text gives the description back to the current row.
    setAccessibleDescription(text.isEmpty() && !m_rows.isEmpty() ? m_rows.at(index) : text);
    update();
}

void WheelList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal centreY = height() / 2.0;
    // Selection band behind the centre row.
    painter.fillRect(QRectF(12, centreY - kRowHeight / 2.0, width() - 24, kRowHeight),
                     QColor(255, 255, 255, 22));
    // Rows to draw on each side of the centre. The division rounds down, and the 2 extra cover
    // that loss and a drag of half a row: a height of seven rows gives 3 + 2 = 5.
    const int visible = height() / kRowHeight / 2 + 2;
    const QFont normal = Theme::font(18);
    QFont magnified = Theme::font(qRound(18 * kMagnification), QFont::DemiBold);
    for (int offset = -visible; offset <= visible; ++offset) {
        const int index = m_current + offset;
        // Places beyond the ends stay blank, so the first and the last row can stand at the centre
        // too.
        if (index < 0 || index >= m_rows.size())
            continue;
        const qreal y = centreY + offset * kRowHeight + m_dragOffset;
        // 0 at the centre and 1 at the top or bottom edge; the opacity falls from 1 through 0.6
        // halfway to 0.2 at the edge, and never below 0.15.
        const qreal distance = std::abs(y - centreY) / (height() / 2.0);
        QColor colour = Theme::color(Theme::primary);
        colour.setAlphaF(std::clamp(1.0 - distance * 0.8, 0.15, 1.0));
        // The typed entry takes the centre row's place; the rows around it stay.
        const bool entry = offset == 0 && !m_entryText.isEmpty();
        if (entry)
            colour = Theme::color(m_entryRefused ? Theme::holdRed : Theme::unitOrange);
        painter.setPen(colour);
        painter.setFont(offset == 0 ? magnified : normal);
        painter.drawText(QRectF(0, y - kRowHeight / 2.0, width(), kRowHeight), Qt::AlignCenter,
                         entry ? m_entryText : m_rows.at(index));
    }
    if (FocusFrame::shows(*this))
        FocusFrame::paint(painter, QRectF(rect()), 0);
}

void WheelList::wheelEvent(QWheelEvent* event) {
    // One row per notch (120 units); high-resolution wheels add up their small steps.
    m_wheelRemainder += event->angleDelta().y();
    // Steps of 50 add up to 150 at the third event: one row is turned and 30 is kept. Division
    // rounds towards zero, so -150 likewise gives -1 and keeps -30. Turning the wheel up is
    // positive and leads to a lower index.
    const int rows = m_wheelRemainder / 120;
    m_wheelRemainder -= rows * 120;
    if (rows != 0)
        setCurrentIndex(m_current - rows);
    event->accept();
}

void WheelList::mousePressEvent(QMouseEvent* event) {
    m_pressY = event->position().y();
    m_pressIndex = m_current;
    m_dragging = true;
    m_dragOffset = 0;
}

void WheelList::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    // Measured from the press and not from the previous move, so rounding errors do not add up.
    // Dragged down by 1.4 rows, the wheel goes back one row and draws the rows 0.4 of a row lower.
    const qreal moved = event->position().y() - m_pressY;
    const int rows = int(std::lround(moved / kRowHeight));
    setCurrentIndex(m_pressIndex - rows);
    m_dragOffset = moved - (m_pressIndex - m_current) * kRowHeight;
    // At an end of the list m_current stops while the drag goes on; the limit keeps the rows
    // within half a row of their places.
    m_dragOffset = std::clamp(m_dragOffset, -kRowHeight / 2.0, kRowHeight / 2.0);
    update();
}

void WheelList::mouseReleaseEvent(QMouseEvent* event) {
    // Less than 4 pixels between press and release counts as a tap. The added half row makes the
    // centre row's band count as 0: a tap 0.7 of a row below the centre gives floor(1.2) = 1, one
    // 0.3 above it gives floor(0.2) = 0.
    if (m_dragging && std::abs(event->position().y() - m_pressY) < 4) {
        // A tap on a row scrolls it to the centre.
        const int rows = int(
            std::floor((event->position().y() - height() / 2.0 + kRowHeight / 2.0) / kRowHeight));
        setCurrentIndex(m_current + rows);
    }
    m_dragging = false;
    // The nearest row became current during the drag, so dropping the offset makes it snap to the
    // centre.
    m_dragOffset = 0;
    update();
}

void WheelList::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentIndex(m_current - 1);
        break;
    case Qt::Key_Down:
        setCurrentIndex(m_current + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentIndex(m_current - 10);
        break;
    case Qt::Key_PageDown:
        setCurrentIndex(m_current + 10);
        break;
    case Qt::Key_Home:
        setCurrentIndex(0);
        break;
    case Qt::Key_End:
        setCurrentIndex(int(m_rows.size()) - 1);
        break;
    default:
        // The base class ignores the key, which sends it on to the parent; the wavelength pop-up
        // gets its digits, Enter and Esc this way.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

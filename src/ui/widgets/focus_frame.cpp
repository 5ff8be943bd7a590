/*
 * Decides when a control shows the keyboard focus frame and draws it. The state lives in no
 * variable here but in the window attribute Qt::WA_KeyboardFocusChange: shows() reads it,
 * carryKeyboardMark() copies it to another window and the application's event filter removes it on
 * a mouse press.
 */
#include "widgets/focus_frame.h"
#include "theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

namespace {
// Clears the window's keyboard mark on a mouse press, before the press reaches the control.
class MousePressWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the application sees the events of other objects than widgets too; the type
        // test makes the cast below valid.
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window->testAttribute(Qt::WA_KeyboardFocusChange)) {
            window->setAttribute(Qt::WA_KeyboardFocusChange, false);
            // The focus may stay where it is, and then no focus event repaints that control:
            // without this update its old frame would stay visible.
            if (QWidget* focus = QApplication::focusWidget())
                focus->update();
        }
        return false;
    }
};
} // namespace

namespace FocusFrame {

bool shows(const QWidget& widget) {
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter& painter, const QRectF& box, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen's middle runs kWidth / 2 inside the box, so the frame covers whole pixels.
    const qreal inset = kWidth / 2;
    const QRectF path = box.adjusted(inset, inset, -inset, -inset);
    // The path runs 1 pixel inside the box, so its corner shrinks by as much: radius 15 gives 14,
    // and radius 0 stays 0 instead of going negative.
    const qreal corner = std::max<qreal>(0, radius - inset);
    painter.setPen(QPen(Theme::color(kColor), kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(path, corner, corner);
    painter.restore();
}

void carryKeyboardMark(const QWidget& from, QWidget& window) {
    if (from.window()->testAttribute(Qt::WA_KeyboardFocusChange))
        window.setAttribute(Qt::WA_KeyboardFocusChange);
}

void clearOnMousePress() {
    static QPointer<MousePressWatcher> watcher;
    // The watcher is a child of the application; the QPointer turns null when both are destroyed,
    // so no dangling pointer is tested here.
    if (watcher || !qApp)
        return;
    watcher = new MousePressWatcher(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace FocusFrame

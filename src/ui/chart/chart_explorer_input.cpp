// The pointer and the keys on the explorable chart: wheel zoom, drag pan, Shift + drag box zoom,
// double-click and the hover crosshair; + and - zoom, Left and Right pan, Home shows all, H the
// histogram.
#include "chart/chart_explorer.h"

#include "chart/chart_explorer_state.h"
#include "l10n.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// One wheel notch (120 eighths of a degree) narrows the span to this share.
constexpr double kZoomPerNotch = 0.8;
// A box narrower or lower than this many pixels is taken as a slip, not a zoom.
constexpr double kSmallestBox = 3.0;
// One press of Left or Right moves the view by this share of its width.
constexpr double kPanPerKey = 0.1;
} // namespace

bool ChartExplorer::event(QEvent* event) {
    // The hint is taken when it shows, so it is in the language of the moment.
    if (event->type() == QEvent::ToolTip)
        setToolTip(S::current().chartExplorerHint());
    return QWidget::event(event);
}

void ChartExplorer::keyPressEvent(QKeyEvent* event) {
    const double from = m->span.fromS();
    const double to = m->span.toS();
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: // the plus key without Shift
        m->span.zoomAt(0.5, kZoomPerNotch);
        break;
    case Qt::Key_Minus:
        m->span.zoomAt(0.5, 1.0 / kZoomPerNotch);
        break;
    case Qt::Key_Left:
        m->span.panBy(-kPanPerKey);
        break;
    case Qt::Key_Right:
        m->span.panBy(kPanPerKey);
        break;
    case Qt::Key_Home:
        refreshLimits();
        m->span.showAll();
        break;
    case Qt::Key_H:
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
            QWidget::keyPressEvent(event);
            return;
        }
        setHistogramShown(!m->histogramShown);
        event->accept();
        return;
    default:
        // Space and the rest go on to the screen.
        QWidget::keyPressEvent(event);
        return;
    }
    userChangedSpan(from, to);
    event->accept();
}

double ChartExplorer::fractionAt(QPointF pos) const {
    const QRectF area = chartArea();
    return std::clamp((pos.x() - area.left()) / area.width(), 0.0, 1.0);
}

void ChartExplorer::userChangedSpan(double oldFrom, double oldTo) {
    update();
    if (m->span.fromS() != oldFrom || m->span.toS() != oldTo)
        emit visibleSpanChanged(m->span.fromS(), m->span.toS());
}

void ChartExplorer::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    const double from = m->span.fromS();
    const double to = m->span.toS();
    m->span.zoomAt(fractionAt(event->position()), std::pow(kZoomPerNotch, delta / 120.0));
    userChangedSpan(from, to);
    event->accept();
}

void ChartExplorer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m->pressPos = event->position();
    m->pressFromS = m->span.fromS();
    m->pressToS = m->span.toS();
    m->drag = event->modifiers().testFlag(Qt::ShiftModifier) ? State::Drag::Box : State::Drag::Pan;
    m->box = QRectF();
    update();
    event->accept();
}

void ChartExplorer::mouseMoveEvent(QMouseEvent* event) {
    m->hover = event->position();
    if (m->drag == State::Drag::Pan) {
        const double from = m->span.fromS();
        const double to = m->span.toS();
        const double dx = event->position().x() - m->pressPos.x();
        m->span.setTimeSpan(m->pressFromS, m->pressToS);
        m->span.panBy(-dx / chartArea().width());
        userChangedSpan(from, to);
    } else if (m->drag == State::Drag::Box) {
        m->box = QRectF(m->pressPos, event->position()).normalized().intersected(chartArea());
        update();
    } else {
        update();
    }
    event->accept();
}

void ChartExplorer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m->drag == State::Drag::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool box = m->drag == State::Drag::Box;
    m->drag = State::Drag::None;
    const QRectF band = m->box;
    m->box = QRectF();
    if (box && band.width() >= kSmallestBox && band.height() >= kSmallestBox) {
        const QRectF area = chartArea();
        const double low = powerLowMw();
        const double high = powerHighMw();
        auto powerAt = [&](double y) {
            return m->scale.powerAt((area.bottom() - y) / area.height(), low, high);
        };
        const double from = m->span.fromS();
        const double to = m->span.toS();
        m->span.zoomToBox(fractionAt(band.topLeft()), fractionAt(band.topRight()),
                          powerAt(band.bottom()), powerAt(band.top()));
        userChangedSpan(from, to);
        // The power axis changed even when the time span did not.
        if (m->span.fromS() == from && m->span.toS() == to)
            emit visibleSpanChanged(from, to);
    }
    update();
    event->accept();
}

void ChartExplorer::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    m->drag = State::Drag::None;
    emit returnRequested();
    event->accept();
}

void ChartExplorer::leaveEvent(QEvent* event) {
    m->hover.reset();
    update();
    QWidget::leaveEvent(event);
}

#include "screens/chart_page.h"
#include "chart/chart_canvas.h"
#include "chart/coordinate_system.h"
#include "controls.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "pixels.h"
#include "reading_figures.h"
#include "screens/chart_freeze.h"
#include "screens/chart_overlay.h"
#include "screens/chart_reading_row.h"
#include "screens/home_colors.h"
#include "theme.h"
#include "widgets/alarm_badge.h"
#include "widgets/busy_spinner.h"
#include "widgets/icon_button.h"
#include "widgets/labels.h"
#include "widgets/measurement_widgets.h"
#include "widgets/stability_panel.h"
#include "widgets/wavelength_selector.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
constexpr std::uint32_t kGrey = 0xFF9E9E9E;
// Keeps the chart box clear of the connect button, which reaches into the body.
constexpr int kButtonsGap = 20;
constexpr int kButtonsRightMargin = 30;
// The stability figures line up with the chart box's left edge.
constexpr int kStabilityLeftMargin = 28;
// Right edge of the box's rows: the box inset plus some room inside the border.
constexpr int kRowRightMargin = 30;
// The box's border lies Chart::kBoxInset from the slot's sides; the frozen view stays two
// pixels inside it.
constexpr int kFrozenMargin = 2;
constexpr int kFrozenInset = int(Chart::kBoxInset + 0.5) + kFrozenMargin;
// Between the corner buttons above the chart.
constexpr int kCornerGap = 4;

// Holds the chart canvas, which is wider than its chart area (labels and arrowheads are drawn
// around it), centred in the box. The canvas, and the frozen view that takes its place, keep
// within the border (kFrozenInset from the slot's sides), so the frozen chart area has the live
// one's left and right edges.
class ChartSlot : public QWidget {
public:
    explicit ChartSlot(QWidget* parent) : QWidget(parent) {}
    void setCanvas(ChartCanvas* canvas, ChartFreeze* freeze, ChartOverlay* overlay) {
        m_canvas = canvas;
        m_freeze = freeze;
        m_overlay = overlay;
    }
    void place() {
        if (!m_canvas)
            return;
        if (height() != m_canvas->height() || minimumHeight() != m_canvas->height())
            setFixedHeight(m_canvas->height());
        const QRectF area = m_canvas->chartArea();
        m_canvas->move((width() - m_canvas->width()) / 2, 0);
        const QRect inSlot = area.toAlignedRect().translated(m_canvas->pos());
        if (m_freeze)
            m_freeze->place(inSlot, frozenBounds());
        if (m_freeze && m_overlay) {
            // The titles are laid out only when the legend takes the room beside them.
            const int titles = m_overlay->active()
                                   ? m_canvas->x() + int(std::ceil(m_canvas->titlesRight()))
                                   : inSlot.left();
            m_overlay->place(inSlot, titles, m_freeze->controlsLeft() - kCornerGap);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        place();
    }

private:
    // Where the frozen view may go: within the box's border, which a low box brings close to
    // the slot's top and bottom too.
    [[nodiscard]] QRect frozenBounds() const {
        QRect bounds = rect().adjusted(kFrozenInset, 0, -kFrozenInset, 0);
        if (const QWidget* box = parentWidget()) {
            bounds.setTop(std::max(bounds.top(), kFrozenMargin - y()));
            bounds.setBottom(std::min(bounds.bottom(), box->height() - 1 - kFrozenMargin - y()));
        }
        return bounds;
    }

    ChartCanvas* m_canvas = nullptr;
    ChartFreeze* m_freeze = nullptr;
    ChartOverlay* m_overlay = nullptr;
};
} // namespace

Chart::Chart(const Services& services, QWidget* parent)
    : ScreenFrame(ChartPageIndex, true, services, parent),
      m_coordinateSystem(std::make_unique<CoordinateSystem>(Global::meter().coordinate)),
      m_title(plainLabel(Theme::font(15), Theme::white70, this)), m_box(new PanelBox(body())),
      m_chartSlot(new ChartSlot(m_box)), m_canvas(nullptr),
      m_reading(new ChartReadingRow(kRowRightMargin, m_box)),
      m_progress(new PowerProgress(services.data, 14, kGrey, m_box)),
      m_statistics(new StatisticsLine(services.data, 12, kGrey, 14, m_box)),
      m_actions(new ActionButtons(kButtonsRightMargin, body())),
      m_stability(new StabilityPanel(services.figures, services.data, m_actions)),
      m_spinner(new BusySpinner(body())),
      m_wavelength(new WavelengthSelector(services.controls, body())) {
    // The slot positions follow the current capacity before the first build.
    services.data.createCoordinateXData(Global::meter().pointCount);
    m_canvas = new ChartCanvas(services.data.lisenedPoints, *m_coordinateSystem, services.timers,
                               m_chartSlot);
    m_freeze = new ChartFreeze(services, *m_chartSlot, *m_canvas);
    if (services.meters) {
        m_overlay = new ChartOverlay(*services.meters, *m_canvas, *m_chartSlot);
        connect(m_overlay, &ChartOverlay::changed, this, [this] { outerSetState(); });
        connect(m_freeze, &ChartFreeze::frozenChanged, this, [this] { outerSetState(); });
    }
    static_cast<ChartSlot*>(m_chartSlot)->setCanvas(m_canvas, m_freeze, m_overlay);
    m_title->setAccessibleName(QStringLiteral("Title"));
    titleLayout()->addWidget(m_title, 0, Qt::AlignVCenter | Qt::AlignLeft);
    m_alarmBadge =
        new AlarmBadge(services.figures.alarms(), titleLayout()->parentWidget(), m_title);
    connect(m_alarmBadge, &AlarmBadge::acknowledgeRequested, this,
            [&controls = services.controls] { controls.acknowledgeAlarms(); });

    buildBox();
    m_actions->setLeading(m_stability, kStabilityLeftMargin);
    layOutMeasuringBody(*body(), *bodyLayout(), m_box, {}, kButtonsGap, m_actions, m_spinner,
                        m_wavelength);
    m_spinner->hide();

    connectActions();
    QList<QWidget*> corner = m_freeze->focusOrder();
    if (m_overlay)
        corner.prepend(m_overlay->button()); // left of the others
    setBodyFocusOrder(corner << m_reading->markButton() << m_reading->accumulateButton()
                             << m_actions->focusOrder() << m_wavelength->button());
    attach();
}

Chart::~Chart() {
    // The canvas paints with the coordinate system; it goes first.
    delete m_canvas;
}

Chart* Chart::currentInstance() {
    return liveScreen<Chart>(ChartPageIndex);
}

void Chart::buildBox() {
    m_box->setHorizontalInset(kBoxInset);
    m_box->setAccessibleName(QStringLiteral("Power chart"));
    m_statistics->setContentsMargins(0, 0, kRowRightMargin, 0);
    // Spread evenly from top to bottom.
    auto* column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_chartSlot);
    column->addStretch(1);
    column->addWidget(m_reading);
    column->addStretch(1);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(m_statistics);
    column->addStretch(1);
}

void Chart::connectActions() {
    connect(m_reading->accumulateButton(), &QAbstractButton::clicked, this, &Chart::setAccumulate);
    // At once and without a dialog: the measurement goes on with the keyboard where it was.
    connect(m_reading->markButton(), &QAbstractButton::clicked, this,
            [this] { services().controls.addMark(); });
    m_actions->wire(*this, services().controls, [this] { hold(!Global::meter().isHold); });
}

void Chart::hold(bool value) {
    services().controls.setHold(value);
    colorHoldBt = value ? kHoldFromChartColor : kHoldIdleColor;
    outerSetState();
}

void Chart::setAccumulate() {
    Global::meter().isAccumulate = !Global::meter().isAccumulate;
    colorAccumulateBt = Global::meter().isAccumulate ? kAccumulateOnColor : kAccumulateOffColor;
    outerSetState();
}

void Chart::rebuild() {
    const QSize content = window()->size();
    Global::chartScreenWidth = content.width();
    Global::chartScreenHeight = content.height();
    // The box is h / 1.9 high and the curve h / 3.5, less where a low window would bring the
    // buttons over the box: then both shrink with the window. The curve is w - 70 wide at most,
    // less the room its labels need to stay inside the box's border.
    const int room = roomForBox(*body(), kButtonsGap, *m_actions, *m_spinner, *m_wavelength);
    const int boxHeight = std::min(pixels(Global::chartScreenHeight / 1.9), room);
    const QMargins overflow = ChartCanvas::overflowMargins();
    const int rows = m_reading->sizeHint().height() + m_progress->sizeHint().height() +
                     m_statistics->sizeHint().height() + overflow.top() + overflow.bottom();
    const qreal insideBorder =
        Global::chartScreenWidth - 2 * kFrozenInset - overflow.left() - overflow.right();
    Global::size = QSizeF(
        std::clamp(insideBorder, 0.0, std::max(0.0, Global::chartScreenWidth - 70)),
        std::clamp(Global::chartScreenHeight / 3.5, 0.0, std::max(0.0, qreal(boxHeight - rows))));

    setLabelText(m_title, S::current().appTitle());
    m_alarmBadge->refresh();
    m_box->setFixedHeight(boxHeight);
    if (m_overlay)
        m_overlay->refresh(m_freeze->isFrozen());
    m_canvas->refresh();
    m_freeze->refresh();
    static_cast<ChartSlot*>(m_chartSlot)->place();
    m_reading->refresh();
    m_reading->showAveraging(services().data.averaging());
    // The bar follows the window size the home screen recorded.
    m_progress->refresh(Global::screenWidth - 120, Global::screenHeight / 150);
    m_statistics->refresh();
    m_actions->refresh();
    m_stability->refresh();
    m_spinner->setVisible(Global::isShowProgress);
    m_wavelength->refresh();
}

void Chart::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() != Qt::NoModifier ||
        (event->key() != Qt::Key_Space && event->key() != Qt::Key_M)) {
        ScreenFrame::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_M)
        services().controls.addMark();
    else
        m_freeze->setFrozen(!m_freeze->isFrozen());
    event->accept();
}

void Chart::resizeEvent(QResizeEvent* event) {
    ScreenFrame::resizeEvent(event);
    rebuild();
}

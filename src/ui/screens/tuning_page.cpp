#include "screens/tuning_page.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "pixels.h"
#include "reading_figures.h"
#include "screens/reading_line.h"
#include "theme.h"
#include "widgets/averaging_marker.h"
#include "widgets/energy_line.h"
#include "widgets/icon_button.h"
#include "widgets/labels.h"
#include "widgets/material_icons.h"
#include "widgets/measurement_widgets.h"
#include "widgets/rounded_button.h"
#include "widgets/tuning_bar.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kTopGap = 32; // room for the connect button over the title bar's edge
constexpr int kButtonsGap = 12;
constexpr int kButtonsRightMargin = 15;
constexpr int kUnitSize = 60;
constexpr int kHoldSize = 25;
constexpr int kAveragingSize = 18;
constexpr int kReadingGap = 15;
constexpr int kPeakCaptionSize = 22;
constexpr int kPeakValueSize = 30;

IconButton* makeResetButton(QWidget* parent) {
    IconButton::Style style;
    style.size = QSize(110, 65);
    style.radius = 12;
    style.background = Theme::card;
    auto* button = new IconButton(MaterialIcon::restartAlt, style, parent);
    button->setColor(Theme::primary);
    return button;
}

// The reading's slot at digits of `pixelSize`: it holds every value the meter shows, so the
// digits keep one place.
int readingSlotWidth(int pixelSize) {
    // Measures both the word and the widest number, since either may be wider in the font at hand.
    const QFontMetricsF metrics(ReadingLine::readingFont(pixelSize));
    const qreal widest = std::max(metrics.horizontalAdvance(QStringLiteral("OverFlow")),
                                  metrics.horizontalAdvance(QStringLiteral("8888.88")));
    // The home screen's slot is scaled in proportion to the digits, multiplying before the integer
    // division so the fraction is not lost early. The measured text wins when it is wider, rounded
    // up so its last pixel is not cut.
    return std::max(ReadingLine::kSlotWidth * pixelSize / ReadingLine::kReadingSize,
                    int(std::ceil(widest)));
}

// A reading of the meter in the readout's unit, as the home screen's readout writes it: the
// meter's own text when the readout is the meter's own (and always for OverFlow).
ReadoutText readoutOf(const ScaledReading& reading, const ReadoutChoice& choice) {
    if (reading.overflow || choice.isPlain())
        return {reading.text, reading.unit};
    return readout::text(reading.milliwatts * choice.factor, choice.unit, choice.referenceMw,
                         WattBands{Global::meter().fullScale0, Global::meter().fullScale1});
}

QString peakText(const std::optional<ScaledReading>& peak, const ReadoutChoice& choice) {
    if (!peak)
        return QStringLiteral("---");
    // The overflow text stands alone here, without the unit that readoutOf would add.
    if (peak->overflow)
        return peak->text;
    const ReadoutText shown = readoutOf(*peak, choice);
    return shown.number + QLatin1Char(' ') + shown.unit;
}
} // namespace

TuningPage::TuningPage(const Services& services, QWidget* parent)
    : ScreenFrame(TuningPageIndex, true, services, parent),
      m_title(plainLabel(Theme::font(15), Theme::white70, this)), m_panel(new PanelBox(body())),
      m_reading(plainLabel(QFont(), Global::powerDigitalColor, m_panel)),
      m_unit(plainLabel(Theme::font(kUnitSize), Theme::unitOrange, m_panel)),
      m_hold(plainLabel(Theme::font(kHoldSize), Theme::holdRed, m_panel)),
      m_averaging(new AveragingMarker(kAveragingSize, m_panel)), m_bar(new TuningBar(m_panel)),
      m_peakCaption(plainLabel(Theme::font(kPeakCaptionSize), Theme::white70, m_panel)),
      m_peakValue(
          plainLabel(Theme::font(kPeakValueSize, QFont::Bold), TuningBar::kPeakColor, m_panel)),
      m_energy(new EnergyLine(services.figures, services.controls, m_panel)),
      m_reset(makeResetButton(body())) {
    m_title->setAccessibleName(QStringLiteral("Title"));
    titleLayout()->addWidget(m_title, 0, Qt::AlignVCenter | Qt::AlignLeft);

    connect(m_reset, &QAbstractButton::clicked, this, &TuningPage::resetPeak);

    buildPanel();
    body()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* column = bodyLayout();
    column->addSpacing(kTopGap);
    column->addWidget(m_panel, 0, Qt::AlignHCenter);
    column->addSpacing(kButtonsGap);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, kButtonsRightMargin, 0);
    buttons->addStretch(1);
    buttons->addWidget(m_reset);
    column->addLayout(buttons);
    column->addStretch(1);

    setBodyFocusOrder({m_energy->resetButton(), m_reset});
    attach();
}

TuningPage* TuningPage::currentInstance() {
    return liveScreen<TuningPage>(TuningPageIndex);
}

void TuningPage::buildPanel() {
    m_reading->setAccessibleName(QStringLiteral("Power reading"));
    m_reading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_unit->setAccessibleName(QStringLiteral("Power unit"));
    m_hold->setAccessibleName(QStringLiteral("Hold indicator"));
    m_hold->setText(QStringLiteral("Hold"));
    m_peakCaption->setAccessibleName(QStringLiteral("Peak caption"));
    m_peakValue->setAccessibleName(QStringLiteral("Peak"));

    auto* readingRow = new QHBoxLayout;
    readingRow->setSpacing(0); // fitReading counts every pixel of the row
    readingRow->addStretch(1);
    readingRow->addWidget(m_reading);
    readingRow->addSpacing(kReadingGap);
    readingRow->addWidget(m_unit);
    readingRow->addWidget(m_hold);
    readingRow->addStretch(1);
    // Under the unit, out of the row: the row keeps its sizes whether it shows or not.
    m_averaging->followBelow(m_unit);

    auto* peakRow = new QHBoxLayout;
    peakRow->addStretch(1);
    peakRow->addWidget(m_peakCaption, 0, Qt::AlignBottom);
    peakRow->addWidget(m_peakValue, 0, Qt::AlignBottom);
    peakRow->addStretch(1);

    // Spread evenly from top to bottom.
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);
    column->addStretch(1);
    column->addLayout(readingRow);
    column->addStretch(1);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addLayout(peakRow);
    // Under the peak, and only there when shown: hidden, it takes no room.
    column->addWidget(m_energy, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void TuningPage::newReading() {
    refreshReading();
}

void TuningPage::resetPeak() {
    // The peak is held by the shared figures, so it is restarted there first and then read back
    // for the display.
    services().figures.restartPeak();
    refreshReading();
}

void TuningPage::rebuild() {
    const QSize content = window()->size();
    setLabelText(m_title, S::current().appTitle());
    // Half the window's height, less where a low window (or the strip of meters over the body)
    // would bring Reset peak over the panel.
    const int room = body()->height() - kTopGap - kButtonsGap - m_reset->sizeHint().height();
    m_panel->setFixedSize(pixels(content.width() - 30),
                          std::min(pixels(content.height() / 2.0), std::max(0, room)));
    const QMargins margins = m_panel->layout()->contentsMargins();
    fitReading(m_panel->width() - margins.left() - margins.right());
    m_bar->setBarSize(pixels(content.width() - 70), pixels(content.height() / 16.0));
    setLabelText(m_peakCaption, S::current().peak());
    m_reset->setLabel(S::current().resetPeak());
    refreshReading();
}

void TuningPage::fitReading(int width) {
    // The unit and "Hold" labels ask for their text and a little more (QLabel's own margins).
    constexpr int kLabelSlack = 12;
    // Counts a fixed sample unit and the Hold text even while that label is hidden, so neither a
    // change of unit nor Hold appearing alters the digit size.
    const int rest = kReadingGap + QFontMetrics(m_unit->font()).horizontalAdvance(" mW") +
                     QFontMetrics(m_hold->font()).horizontalAdvance(m_hold->text()) +
                     2 * kLabelSlack;
    constexpr int kSmallestSize = 24;
    int size = ReadingLine::kReadingSize;
    // Steps down a pixel at a time from the home screen's size and takes the first that fits. At
    // 24 it stops even if the row is still too wide, so the digits remain legible.
    while (size > kSmallestSize && readingSlotWidth(size) + rest > width)
        --size;
    // The stored size starts at 0, so the first call applies the font; later calls skip the work
    // while the size is unchanged.
    if (size == m_readingSize)
        return;
    m_readingSize = size;
    const QFont font = ReadingLine::readingFont(size);
    m_reading->setFont(font);
    // The fixed slot keeps the row from moving when the number changes length; its height is
    // rounded up to hold a full line of the font.
    m_reading->setFixedSize(readingSlotWidth(size), int(std::ceil(QFontMetricsF(font).height())));
}

void TuningPage::refreshReading() {
    const Data& data = services().data;
    const PeakHold& peakHold = services().figures.peakHold();
    const std::optional<ScaledReading>& latest = peakHold.latest();
    const std::optional<ScaledReading>& peak = peakHold.peak();
    // Before the first reading on a known range the home screen's readout, bar and marks stand,
    // and while the readout averages its mean does; the peak follows every reading.
    const bool averaged = data.averaging().isOn();
    const bool own = latest && !averaged;
    const ReadoutText shown =
        own ? readoutOf(*latest, data.readout())
            : ReadoutText{Global::meter().powerDisplay, Global::meter().powerUnit};
    setLabelColor(m_reading, Global::powerDigitalColor);
    setLabelText(m_reading, shown.number);
    setLabelText(m_unit, QLatin1Char(' ') + shown.unit);
    m_hold->setVisible(Global::meter().isHold);
    m_averaging->refresh(data.averaging());

    m_bar->setColor(Global::powerProgressColor);
    m_bar->setFraction(!latest ? 0.0 : averaged ? data.progressValue : latest->fraction);
    m_bar->setMarks(own ? scaleMarks(latest->band, latest->fullScale, data.readout())
                        : std::array<QString, 5>{data.powerMark0, data.powerMark1, data.powerMark2,
                                                 data.powerMark3, data.powerMark4});
    m_bar->setPeak(peak ? std::optional<double>(peak->fraction) : std::nullopt);
    setLabelText(m_peakValue, peakText(peak, data.readout()));
    m_energy->refresh();
}

void TuningPage::resizeEvent(QResizeEvent* event) {
    // The base class handles the new size first; rebuild then derives the panel, digits and bar
    // from it.
    ScreenFrame::resizeEvent(event);
    rebuild();
}

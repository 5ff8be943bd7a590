/*
 * Builds one row of two caption and value pairs with a reset button, and brings it up to date in
 * refresh(). The constructor lays out the row and runs refresh() once; later calls are up to the
 * owner. Captions and button text follow the language even while the line is hidden, the energy
 * figures only while it is shown.
 */
#include "widgets/energy_line.h"
#include "controls.h"
#include "energy_text.h"
#include "l10n.h"
#include "reading_figures.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace {
// The statistics line's sizes on the home screen.
constexpr int kCaptionSize = 12;
constexpr int kValueSize = 15;
constexpr int kTopGap = 4; // from the line above it
constexpr int kGroupGap = 14;
constexpr int kButtonGap = 10;
constexpr int kButtonTextSize = 11;
// The reset looks as the stability table's window button, wider for a longer text.
const QSize kButtonSize(84, 18);
// Left and right padding together, added once to the text's width.
constexpr int kButtonPadding = 14;
} // namespace

// Both references are kept, `controls` by the button's handler, so both objects must outlive the
// line.
EnergyLine::EnergyLine(const ReadingFigures& figures, Controls& controls, QWidget* parent)
    : QWidget(parent), m_figures(figures),
      m_runCaption(plainLabel(Theme::font(kCaptionSize), Theme::white54, this)),
      m_runValue(plainLabel(Theme::font(kValueSize), Theme::statisticsGreen, this)),
      m_sinceCaption(plainLabel(Theme::font(kCaptionSize), Theme::white54, this)),
      m_sinceValue(plainLabel(Theme::font(kValueSize), Theme::statisticsGreen, this)),
      m_reset(new RoundedButton(
          QString(), RoundedButton::figureLineStyle(kButtonSize, kButtonTextSize), this)) {
    setAccessibleName(QStringLiteral("Energy"));
    m_runCaption->setAccessibleName(QStringLiteral("Energy caption"));
    m_runValue->setAccessibleName(QStringLiteral("Energy of the run"));
    m_sinceCaption->setAccessibleName(QStringLiteral("Energy since reset caption"));
    m_sinceValue->setAccessibleName(QStringLiteral("Energy since reset"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, kTopGap, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_runCaption, 0, Qt::AlignBottom);
    row->addWidget(m_runValue, 0, Qt::AlignBottom);
    row->addSpacing(kGroupGap);
    row->addWidget(m_sinceCaption, 0, Qt::AlignBottom);
    row->addWidget(m_sinceValue, 0, Qt::AlignBottom);
    row->addSpacing(kButtonGap);
    row->addWidget(m_reset, 0, Qt::AlignVCenter);
    connect(m_reset, &QAbstractButton::clicked, this, [&controls] { controls.resetEnergy(); });
    // Hidden at once unless switched on: a screen that never shows it is laid out as without it.
    refresh();
}

void EnergyLine::refresh() {
    const S& s = S::current();
    setLabelText(m_runCaption, s.energy());
    setLabelText(m_sinceCaption, s.energySinceReset());
    // The button is measured again only when its text changes. A text 60 wide needs 74 and keeps
    // the minimum of 84; one 80 wide makes the button 94.
    if (m_reset->text() != s.energyReset()) {
        m_reset->setLabel(s.energyReset());
        const int text =
            QFontMetrics(Theme::font(kButtonTextSize)).horizontalAdvance(s.energyReset());
        m_reset->setFixedSize(std::max(kButtonSize.width(), text + kButtonPadding),
                              kButtonSize.height());
    }
    // isHidden() is the line's own state, whereas isVisible() would also be false while a parent
    // is hidden. The two flags are opposites, so equal values mean that the choice has changed.
    const bool shown = m_figures.energyShown();
    if (shown == isHidden())
        setVisible(shown);
    if (!shown)
        return;
    setFittedLabelText(m_runValue, energyText(m_figures.energy().runJoules()));
    setFittedLabelText(m_sinceValue, energyText(m_figures.energy().sinceResetJoules()));
}

/*
 * Builds the settings rows that decide how a reading is displayed, and keeps them in step with the
 * choice in force. A user action goes out through Controls, while the values on show are read back
 * from Data, so the widgets hold no choice of their own beyond a factor still being typed. The
 * constructor lays out the rows and then calls refresh(), which fills in the texts. The unit and
 * reference actions end in refresh() as well, while the factor field is rewritten by its own
 * handler.
 */
#include "screens/readout_settings.h"
#include "controls.h"
#include "data_process.h"
#include "global.h"
#include "l10n.h"
#include "screens/averaging_setting.h"
#include "screens/settings_form.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The label column of the settings rows, so both columns of the screen look alike.
constexpr int kLabelWidth = 140;
constexpr std::uint32_t kChosenBackground = Theme::secondaryContainer;
constexpr std::uint32_t kMessageColor = Theme::refreshAmber;

RoundedButton::Style buttonStyle(QSize size) {
    return RoundedButton::settingsStyle(size);
}
} // namespace

ReadoutSettings::ReadoutSettings(Data& data, Controls& controls, QWidget* parent)
    : QWidget(parent), m_data(data), m_controls(controls),
      m_heading(plainLabel(Theme::font(16), Theme::primary, this)),
      m_reference(plainLabel(Theme::font(13), Theme::primary, this)),
      m_setReference(new RoundedButton(QString(), buttonStyle({130, 40}), this)),
      m_factor(new QLineEdit(this)), m_averaging(new AveragingSetting(controls, this)),
      m_message(plainLabel(Theme::font(12), kMessageColor, this)) {
    // Level with the settings heading: the device screen puts the gap above it.
    QVBoxLayout* column = settings_form::addSectionColumn(this, m_heading, /*topGap=*/0);

    QList<QWidget*> unitButtons;
    for (const ReadoutUnit unit : kReadoutUnits) {
        auto* button =
            new RoundedButton(readout::unitButtonLabel(unit), buttonStyle({64, 40}), this);
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, [this, unit] {
            say(QString());
            m_controls.setReadoutUnit(unit);
            // A click on a checkable button has already flipped its state. refresh() sets all of
            // them again from the unit in force, so a second click on the chosen unit can't leave
            // it unchecked.
            refresh();
        });
        // The unit's enum value is the index, and [] checks no bounds, so the values in
        // kReadoutUnits must stay below its size.
        m_unitButtons[std::size_t(unit)] = button;
        unitButtons << button;
    }
    addRow(column, 0, unitButtons);

    m_reference->setMinimumWidth(100);
    m_reference->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(m_setReference, &QAbstractButton::clicked, this, &ReadoutSettings::takeReference);
    addRow(column, 1, {m_reference, m_setReference});

    m_factor->setFixedSize(100, 40);
    m_factor->setFont(Theme::font(14));
    m_factor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Enter and leaving the field both end the editing.
    connect(m_factor, &QLineEdit::editingFinished, this, &ReadoutSettings::applyFactor);
    addRow(column, 2, {m_factor});
    column->addWidget(m_averaging);
    column->addSpacing(10);

    m_message->setIndent(20);
    m_message->setWordWrap(true);
    // A hidden label takes no room in the column, so the section grows only while there is
    // something to say.
    m_message->hide();
    column->addWidget(m_message);
    // Comes last because it writes to the row labels and unit buttons, whose pointers are null
    // until the rows above are built.
    refresh();
}

// A row like the device screen's settings rows: a 140-wide label, then the controls.
void ReadoutSettings::addRow(QVBoxLayout* column, int row, const QList<QWidget*>& controls) {
    // `row` does two jobs: it is the index into m_rowLabels, so it must be 0 to 2, and row 0, the
    // unit buttons, gets the tighter gap of 8.
    auto* line = new QHBoxLayout;
    line->setSpacing(row == 0 ? 8 : 12);
    m_rowLabels[std::size_t(row)] = plainLabel(Theme::font(13), Theme::white70, this);
    m_rowLabels[std::size_t(row)]->setFixedWidth(kLabelWidth);
    line->addWidget(m_rowLabels[std::size_t(row)]);
    for (QWidget* control : controls)
        line->addWidget(control);
    // The stretch takes the spare width, so the controls stay next to their label.
    line->addStretch();
    column->addLayout(line);
    column->addSpacing(10);
}

void ReadoutSettings::refresh() {
    const S& s = S::current();
    const ReadoutChoice& choice = m_data.readout();
    const QString five = QStringLiteral("     ");
    setLabelText(m_heading, s.readout());
    setLabelText(m_rowLabels[0], five + s.readoutUnit() + QLatin1Char(':'));
    setLabelText(m_rowLabels[1], five + s.readoutReference() + QLatin1Char(':'));
    setLabelText(m_rowLabels[2], five + s.correctionFactor() + QLatin1Char(':'));

    for (const ReadoutUnit unit : kReadoutUnits) {
        RoundedButton* button = m_unitButtons[std::size_t(unit)];
        const bool chosen = unit == choice.unit;
        // setChecked() emits toggled() but not clicked(), so updating the buttons here doesn't run
        // the click handler again.
        button->setChecked(chosen);
        button->setBackground(chosen ? kChosenBackground : Theme::white24);
        button->setAccessibleName(s.readoutUnit() + QLatin1Char(' ') +
                                  readout::unitButtonLabel(unit));
    }

    // The reference is a power: shown in mW or W whatever the unit.
    QString reference = s.noReference();
    // The reference is optional: it may be read only inside this check, and without one the row
    // keeps the "no reference" text.
    if (choice.referenceMw) {
        const ReadoutText text =
            readout::text(*choice.referenceMw, ReadoutUnit::Watt, {},
                          {Global::meter().fullScale0, Global::meter().fullScale1});
        reference = text.number + QLatin1Char(' ') + text.unit;
    }
    setLabelText(m_reference, reference);
    m_reference->setAccessibleName(s.readoutReference());
    m_setReference->setLabel(s.setReference());

    m_factor->setAccessibleName(s.correctionFactor());
    // This also runs while the user types, and writing the text then would wipe out a half-entered
    // number.
    if (!m_factor->hasFocus())
        m_factor->setText(readout::numberText(choice.factor));
    m_averaging->refresh();
}

// Shows why a reference was refused, or clears the older message when it was taken. The refresh
// then runs for every outcome, so the row shows the reference really in force.
void ReadoutSettings::takeReference() {
    switch (m_controls.setReference()) {
    case Data::ReferenceResult::Set:
        say(QString());
        break;
    case Data::ReferenceResult::NoReading:
        say(S::current().noReadingForReference());
        break;
    case Data::ReferenceResult::NotPositive:
        say(S::current().referenceNotPositive());
        break;
    }
    refresh();
}

// Parses the typed text first and passes on only a valid factor. A text that doesn't parse leaves
// the factor in force untouched and is replaced by it in the field.
void ReadoutSettings::applyFactor() {
    const std::optional<double> factor = readout::parseFactor(m_factor->text());
    if (!factor) {
        say(S::current().factorInvalid());
        m_factor->setText(readout::numberText(m_data.readout().factor));
        return;
    }
    say(QString());
    // Editing can end without a change, for instance when the user only tabs through the field. An
    // equal factor isn't sent to Controls again.
    if (*factor != m_data.readout().factor)
        m_controls.setCorrectionFactor(*factor);
    // After Enter the field still has the focus, so refresh() would skip it. Writing the text here
    // puts the number into its standard form at once.
    m_factor->setText(readout::numberText(*factor));
}

// An empty text both clears and hides the message, which is how the handlers signal success.
void ReadoutSettings::say(const QString& text) {
    setLabelText(m_message, text);
    m_message->setVisible(!text.isEmpty());
}

/*
 * Builds a channel definition from the two meters, kind and tolerance picked in a form and hands
 * it to DerivedChannels::add(), whose answer either closes the dialog or becomes the status text.
 * The constructor fills the boxes and wires the signals; after that fillMeters() follows changes
 * of the meter set, and refresh() keeps the Add button in step with the meters and the room left.
 * Both objects are held by QPointer, which turns null if the object is destroyed while the dialog
 * is open, so the slots test them before use.
 */
#include "screens/add_channel_dialog.h"
#include "derived_channels.h"
#include "l10n.h"
#include "meter_set.h"
#include "theme.h"
#include "widgets/derived_kind_text.h"
#include "widgets/rounded_button.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

namespace {
// The order shown in the kind box. Each entry carries its enum value as item data, which
// addChosen() reads back, so reordering this table changes the list and not the meaning of a pick.
constexpr DerivedKind kKinds[] = {DerivedKind::Ratio, DerivedKind::RatioDb, DerivedKind::Difference,
                                  DerivedKind::Sum};
// Enough for the largest tolerance.
constexpr int kToleranceDigits = 5;
} // namespace

AddChannelDialog::AddChannelDialog(MeterSet& meters, DerivedChannels& derived, QWidget* parent)
    : QDialog(parent), m_meters(&meters), m_derived(&derived), m_status(new QLabel(this)),
      m_kind(new QComboBox(this)), m_meterA(new QComboBox(this)), m_meterB(new QComboBox(this)),
      m_tolerance(new QLineEdit(this)),
      m_add(new RoundedButton(QString(), RoundedButton::settingsStyle({120, 36}), this)),
      m_cancel(new RoundedButton(QString(), RoundedButton::settingsStyle({120, 36}), this)) {
    const S& s = S::current();
    Theme::useDialogBackground(*this);
    setWindowTitle(s.addChannel());

    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setText(s.addChannelHint());
    for (const DerivedKind kind : kKinds)
        m_kind->addItem(derivedKindText(kind), int(kind));
    m_kind->setAccessibleName(s.addChannelKind());
    m_meterA->setAccessibleName(s.addChannelMeterA());
    m_meterB->setAccessibleName(s.addChannelMeterB());
    m_tolerance->setMaxLength(kToleranceDigits);
    m_tolerance->setPlaceholderText(s.addChannelToleranceHint());
    m_tolerance->setAccessibleName(s.addChannelTolerance());
    m_add->setLabel(s.addChannelAdd());
    m_cancel->setLabel(s.cancel());
    fillMeters();
    // Runs after fillMeters(), which leaves both boxes on the first meter, so that A and B start
    // out different: three meters give min(1, 2) = 1, the second one, while a single meter gives
    // min(1, 0) = 0.
    m_meterB->setCurrentIndex(std::min(1, m_meterB->count() - 1));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setSpacing(10);
    form->addRow(s.addChannelKind(), m_kind);
    form->addRow(s.addChannelMeterA(), m_meterA);
    form->addRow(s.addChannelMeterB(), m_meterB);
    form->addRow(s.addChannelTolerance(), m_tolerance);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addWidget(m_status);
    column->addLayout(form);
    column->addStretch();
    column->addLayout(buttons);
    setMinimumWidth(420);
    QWidget* const order[] = {m_kind, m_meterA, m_meterB, m_tolerance, m_add, m_cancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_add, &QAbstractButton::clicked, this, &AddChannelDialog::addChosen);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_tolerance, &QLineEdit::returnPressed, this, &AddChannelDialog::addChosen);
    connect(&meters, &MeterSet::metersChanged, this, &AddChannelDialog::fillMeters);
    connect(&derived, &DerivedChannels::channelsChanged, this, &AddChannelDialog::refresh);
    m_kind->setFocus();
    refresh();
}

void AddChannelDialog::fillMeters() {
    if (!m_meters)
        return;
    for (QComboBox* box : {m_meterA, m_meterB}) {
        const int picked = box->currentIndex();
        const QSignalBlocker quiet(box);
        box->clear();
        for (int index = 0; index < m_meters->count(); ++index)
            box->addItem(m_meters->name(index));
        // Picks are kept by row, not by name: row 3 becomes row 2 when three meters are left, and
        // the -1 of a box not yet filled becomes 0, the first meter.
        box->setCurrentIndex(std::clamp(picked, 0, box->count() - 1));
    }
    refresh();
}

// Return in the tolerance field calls this even while Add is greyed out, so the answer of add()
// decides here, not the button's state. The box rows serve as meter indexes, since fillMeters()
// lists the meters in the set's order.
void AddChannelDialog::addChosen() {
    if (!m_meters || !m_derived)
        return;
    const S& s = S::current();
    DerivedChannels::Definition definition;
    definition.kind = DerivedKind(m_kind->currentData().toInt());
    definition.meterA = m_meterA->currentIndex();
    definition.meterB = m_meterB->currentIndex();
    // A blank field leaves toleranceMs at the definition's default. Otherwise "abc" fails the
    // conversion and "0" the lower bound, and both end with the message and no call of add().
    if (const QString typed = m_tolerance->text().trimmed(); !typed.isEmpty()) {
        bool ok = false;
        const qint64 ms = typed.toLongLong(&ok);
        if (!ok || ms < 1 || ms > DerivedChannels::kMaxToleranceMs) {
            m_status->setText(s.addChannelBadTolerance().arg(DerivedChannels::kMaxToleranceMs));
            return;
        }
        definition.toleranceMs = ms;
    }
    switch (m_derived->add(definition)) {
    case DerivedChannels::AddResult::Added:
        accept();
        return;
    case DerivedChannels::AddResult::Full:
        m_status->setText(s.addChannelFull().arg(DerivedChannels::kMaxChannels));
        return;
    case DerivedChannels::AddResult::SameMeter:
        m_status->setText(s.addChannelSameMeter());
        return;
    case DerivedChannels::AddResult::NoSuchMeter:
        m_status->setText(s.addChannelNoMeter());
        return;
    }
}

QString AddChannelDialog::statusText() const {
    return m_status->text();
}

void AddChannelDialog::refresh() {
    const bool room = m_meters && m_derived && m_meters->count() >= 2 &&
                      m_derived->count() < DerivedChannels::kMaxChannels;
    m_add->setEnabled(room);
}

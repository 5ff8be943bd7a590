/*
 * Edits one line of text and leaves its use to the caller. The constructor fills the field with
 * the present label and wires Enter and the two buttons to accept or reject. MeterStrip::rename
 * reads label() once accepted is emitted; no meter is changed here.
 */
#include "widgets/meter_label_dialog.h"
#include "l10n.h"
#include "meter_set.h"
#include "theme.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

MeterLabelDialog::MeterLabelDialog(const QString& label, QWidget* parent)
    : QDialog(parent), m_hint(new QLabel(this)), m_field(new QLineEdit(label, this)),
      m_confirm(new RoundedButton(QString(), RoundedButton::settingsStyle({110, 36}), this)),
      m_cancel(new RoundedButton(QString(), RoundedButton::settingsStyle({110, 36}), this)) {
    const S& s = S::current();
    Theme::useDialogBackground(*this);
    setWindowTitle(s.meterRenameTitle());

    m_hint->setText(s.meterRenameHint());
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setWordWrap(true);
    // Also cuts a label passed in that is longer than the limit.
    m_field->setMaxLength(int(MeterSet::kMaxLabelLength));
    m_field->setMinimumWidth(280);
    m_field->setAccessibleName(s.meterRenameTitle());
    m_confirm->setLabel(s.confirm());
    m_cancel->setLabel(s.cancel());

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    column->addWidget(m_field);
    column->addWidget(m_hint);
    column->addLayout(buttons);
    setTabOrder(m_field, m_confirm);
    setTabOrder(m_confirm, m_cancel);

    // Needed for Enter: RoundedButton is no QPushButton, so QDialog has no default button to
    // press.
    connect(m_field, &QLineEdit::returnPressed, this, &QDialog::accept);
    connect(m_confirm, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    // With the old label selected, the first key typed replaces it.
    m_field->selectAll();
    m_field->setFocus();
}

// Returned untrimmed, so spaces typed around the label reach the caller.
QString MeterLabelDialog::label() const {
    return m_field->text();
}

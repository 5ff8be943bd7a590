/*
 * Lays out the label, button and count shared by the rows that add something, and opens their
 * dialogs. A derived row sets the texts through showTexts() and hands openOrRaise() the open
 * dialog, if there is one, and a function that makes a new one.
 */
#include "screens/add_row.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>

AddRow::AddRow(QWidget* parent)
    : QWidget(parent), m_label(plainLabel(Theme::font(13), Theme::white70, this)),
      m_add(new RoundedButton(QString(), RoundedButton::settingsStyle({120, 40}), this)),
      m_count(plainLabel(Theme::font(13), Theme::white70, this)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 10, 0, 0);
    line->setSpacing(12);
    m_label->setFixedWidth(140);
    line->addWidget(m_label);
    line->addWidget(m_add);
    line->addWidget(m_count);
    line->addStretch();
}

void AddRow::showTexts(const QString& label, const QString& button, const QString& count,
                       bool enabled) {
    setLabelText(m_label, QStringLiteral("     ") + label + QLatin1Char(':'));
    m_add->setLabel(button);
    setLabelText(m_count, count);
    m_add->setEnabled(enabled);
}

void AddRow::openOrRaise(QDialog* open, const std::function<QDialog*()>& made) {
    if (open) {
        open->raise();
        return;
    }
    QDialog* dialog = made();
    // No pointer to the dialog is kept here: it deletes itself once closed, and open() returns at
    // once without waiting for it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

/*
 * Builds the rows of a settings section and gives their fields and switches one behaviour. A
 * section starts with addSectionColumn, whose column is then passed to addRow for each line of
 * controls. A field sends its events to the caller's filter, which can ask commitsField whether to
 * save. The functions keep no state; what they create belongs to the Qt parent or layout.
 */
#include "screens/settings_form.h"
#include "l10n.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace settings_form {

QVBoxLayout* addSectionColumn(QWidget* section, QLabel* heading, int topGap) {
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, topGap, 0, 0);
    column->setSpacing(0);
    heading->setIndent(20);
    column->addWidget(heading);
    column->addSpacing(8);
    return column;
}

QLabel* addRow(QWidget* parent, const QList<QWidget*>& controls, QVBoxLayout* column) {
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    QLabel* label = plainLabel(Theme::font(13), Theme::white70, parent);
    label->setFixedWidth(140);
    line->addWidget(label);
    for (QWidget* control : controls)
        line->addWidget(control);
    // Takes the spare width, so the controls stay beside the label.
    line->addStretch();
    column->addLayout(line);
    column->addSpacing(10);
    return label;
}

QLineEdit* addField(QWidget* parent, int width, int maxLength, QObject* filter) {
    auto* field = new QLineEdit(parent);
    field->setFixedSize(width, 40);
    field->setFont(Theme::font(14));
    field->setMaxLength(maxLength);
    // The filter sees Enter and the focus leaving before the field does.
    field->installEventFilter(filter);
    return field;
}

bool commitsField(const QEvent* event) {
    if (event->type() == QEvent::FocusOut)
        return true;
    // The cast below is valid only for key events, so other types leave here.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Return is the main key, Enter the one on the keypad.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void showSwitch(RoundedButton* button, bool on, bool labelled) {
    button->setChecked(on);
    button->setBackground(on ? Theme::secondaryContainer : Theme::white24);
    if (labelled)
        button->setLabel(on ? S::current().alarmOn() : S::current().alarmOff());
}

void revealStatus(QWidget* status) {
    // Climbs from the status to the nearest enclosing scroll area and stops there; an outer one is
    // not scrolled.
    for (QWidget* parent = status->parentWidget(); parent; parent = parent->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(parent);
        if (!area || !area->widget())
            continue;
        // The status may have just been shown or grown: lay the content out before measuring.
        for (QWidget* w = status->parentWidget(); w && w != area->viewport(); w = w->parentWidget())
            if (w->layout())
                w->layout()->activate();
        // The content widget must take its new height first, or the area would scroll by the old
        // extent and could stop short of the status.
        if (area->widget()->layout())
            area->widget()->adjustSize();
        // Leaves 8 pixels above or below the status and none at its sides.
        area->ensureWidgetVisible(status, 0, 8);
        return;
    }
}

} // namespace settings_form

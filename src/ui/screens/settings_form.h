#pragma once
#include <QList>

class QEvent;
class QLabel;
class QLineEdit;
class QObject;
class QVBoxLayout;
class QWidget;
class RoundedButton;

// The pieces the device screen's settings sections are made of, so they look and behave alike.
namespace settings_form {

// The column of a settings section on `section`: `heading` indented as the rows, then the rows
// go below it. `topGap` is the room above the heading (20 where a section follows another).
QVBoxLayout* addSectionColumn(QWidget* section, QLabel* heading, int topGap = 20);
// A row as the settings rows are: a 140-wide label, then `controls`; returns the label.
QLabel* addRow(QWidget* parent, const QList<QWidget*>& controls, QVBoxLayout* column);
// A 40-high text field that hands its events to `filter` first (see commitsField).
QLineEdit* addField(QWidget* parent, int width, int maxLength, QObject* filter);
// Enter in a field, or the field losing the focus: the moments a typed value is saved.
[[nodiscard]] bool commitsField(const QEvent* event);
// An On/Off switch: checked and highlighted when on; `labelled` also writes "On" or "Off".
void showSwitch(RoundedButton* button, bool on, bool labelled = true);
// Scrolls `status` into view in the scroll area it lies in (none: nothing happens), after
// the layout has taken in its latest text: called when a switch changed what it says.
void revealStatus(QWidget* status);

} // namespace settings_form

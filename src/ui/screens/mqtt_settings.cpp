/*
 * Edits the MQTT publishing choice held by MqttSwitch and shows how the connection is doing. The
 * panel stores no settings: save() and toggle() fetch the whole choice, alter one member and hand
 * the whole back, so the other settings survive. refresh() redraws texts, fields and switches from
 * that choice, while the switch's changed signal updates only the status line. Rows and fields are
 * addressed by their enumerators, which index the arrays of labels and fields.
 */
#include "screens/mqtt_settings.h"
#include "l10n.h"
#include "mqtt_switch.h"
#include "screens/settings_form.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The saved text of a field: what the user typed (the port as its number, none for the usual).
QString savedText(const MqttChoice& saved, MqttSettingsPanel::Field which) {
    // A port of 0 becomes an empty text, so the placeholder shows through; 8883 becomes "8883".
    switch (which) {
    case MqttSettingsPanel::HostField:
        return saved.host;
    case MqttSettingsPanel::PortField:
        return saved.port > 0 ? QString::number(saved.port) : QString();
    case MqttSettingsPanel::UserField:
        return saved.user;
    case MqttSettingsPanel::PasswordFileField:
        return saved.passwordFile;
    }
    return {};
}

// `choice` with the field's typed text; a port field that holds no port means the usual one.
void takeText(MqttChoice& choice, MqttSettingsPanel::Field which, const QString& text) {
    // toInt() gives 0 for an empty or unreadable port, and savedText() turns that back into an
    // empty field, so the two functions mirror each other.
    switch (which) {
    case MqttSettingsPanel::HostField:
        choice.host = text;
        return;
    case MqttSettingsPanel::PortField:
        choice.port = text.toInt();
        return;
    case MqttSettingsPanel::UserField:
        choice.user = text;
        return;
    case MqttSettingsPanel::PasswordFileField:
        choice.passwordFile = text;
        return;
    }
}
} // namespace

MqttSettingsPanel::MqttSettingsPanel(MqttSwitch& publishing, QWidget* parent)
    : QWidget(parent), m_publishing(publishing),
      m_heading(plainLabel(Theme::font(16), Theme::primary, this)),
      m_status(plainLabel(Theme::font(12), Theme::white70, this)) {
    m_heading->setText(QStringLiteral("MQTT"));
    QVBoxLayout* column = settings_form::addSectionColumn(this, m_heading);

    m_publish = new RoundedButton(QString(), RoundedButton::settingsStyle(), this);
    m_tls = new RoundedButton(QStringLiteral("TLS"), RoundedButton::settingsStyle(), this);
    for (RoundedButton* button : {m_publish, m_tls})
        button->setCheckable(true);
    // The pointer to member tells toggle() which flag to flip, so both buttons share one handler.
    connect(m_publish, &QAbstractButton::clicked, this,
            [this] { toggle(&MqttChoice::publishing); });
    connect(m_tls, &QAbstractButton::clicked, this, [this] { toggle(&MqttChoice::tls); });
    addRow(PublishRow, {m_publish, m_tls}, column);
    addRow(BrokerRow, {addField(HostField, 150), addField(PortField, 70)}, column);
    addRow(UserRow, {addField(UserField, 150)}, column);
    addRow(PasswordFileRow, {addField(PasswordFileField, 232)}, column);
    // Has to follow the broker row, because addField() is what fills m_fields[PortField]. An empty
    // field remains possible and stands for the usual port.
    m_fields[PortField]->setValidator(new QIntValidator(1, 65535, m_fields[PortField]));
    m_status->setIndent(20);
    column->addWidget(m_status);
    column->addStretch();
    // The broker's news (connected, lost) comes while the screen shows.
    connect(&m_publishing, &MqttSwitch::changed, this, &MqttSettingsPanel::showStatus);
    refresh();
}

// Stores the field under its enumerator, so refresh() and eventFilter() can loop over the fields.
// The password file's path may take 4096 characters, the others 255.
QLineEdit* MqttSettingsPanel::addField(Field which, int width) {
    m_fields[which] =
        settings_form::addField(this, width, which == PasswordFileField ? 4096 : 255, this);
    return m_fields[which];
}

// The label is only stored here; refresh() gives it its text, so a language change needs no new
// rows.
void MqttSettingsPanel::addRow(Row row, const QList<QWidget*>& controls, QVBoxLayout* column) {
    m_labels[row] = settings_form::addRow(this, controls, column);
}

void MqttSettingsPanel::refresh() {
    const S& s = S::current();
    const QString five = QStringLiteral("     ");
    // Indexed by Row, so the names must keep the order of its enumerators.
    const QString names[4] = {s.mqttPublish(), s.mqttBroker(), s.mqttUser(), s.mqttPasswordFile()};
    for (int row = PublishRow; row <= PasswordFileRow; ++row)
        setLabelText(m_labels[row], five + names[row] + QLatin1Char(':'));
    m_fields[HostField]->setPlaceholderText(QStringLiteral("127.0.0.1"));
    m_fields[PortField]->setPlaceholderText(QStringLiteral("1883"));
    m_fields[PasswordFileField]->setPlaceholderText(
        QStringLiteral("~/.config/korva/mqtt-password"));
    // Indexed by Field in the same way; a new field needs its name at the matching place and an
    // adjusted loop end.
    const QString fieldNames[4] = {
        QStringLiteral("MQTT ") + s.mqttBroker(), QStringLiteral("MQTT port"),
        QStringLiteral("MQTT ") + s.mqttUser(), QStringLiteral("MQTT ") + s.mqttPasswordFile()};
    // One copy serves the fields and both switches, so they all show the same choice.
    const MqttChoice saved = m_publishing.choice();
    for (int which = HostField; which <= PasswordFileField; ++which) {
        QLineEdit* field = m_fields[which];
        field->setAccessibleName(fieldNames[which]);
        const QString text = savedText(saved, Field(which));
        // A field being edited keeps its text. Equal text is not set again, since setText() would
        // move the cursor and drop the undo history.
        if (!field->hasFocus() && field->text() != text)
            field->setText(text);
    }
    settings_form::showSwitch(m_publish, saved.publishing, /*labelled=*/true);
    settings_form::showSwitch(m_tls, saved.tls, /*labelled=*/false);
    m_publish->setAccessibleName(QStringLiteral("MQTT ") + s.mqttPublish());
    m_tls->setAccessibleName(QStringLiteral("MQTT TLS"));
    showStatus();
}

// A problem outranks the connection state, and without a problem or publishing the line is hidden.
// While publishing with the broker not yet up, the connecting text names the broker. Running this
// alone on changed leaves the fields untouched.
void MqttSettingsPanel::showStatus() {
    const S& s = S::current();
    const MqttSwitch::State state = m_publishing.state();
    QString status;
    if (!state.problem.isEmpty())
        status = state.problem;
    else if (state.publishing)
        status = (state.brokerUp ? s.mqttPublishingTo() : s.mqttConnectingTo()).arg(state.broker);
    setLabelText(m_status, status);
    m_status->setVisible(!status.isEmpty());
}

// Saving does not consume the event: it goes on to the base class.
bool MqttSettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    for (int which = HostField; which <= PasswordFileField; ++which) {
        if (watched == m_fields[which] && settings_form::commitsField(event))
            save(Field(which));
    }
    return QWidget::eventFilter(watched, event);
}

// Compares the trimmed text with the saved one, so leaving a field unchanged does not call
// setChoice(): " broker " with "broker" saved ends here. After an accepted Enter, the later loss
// of focus ends here too.
void MqttSettingsPanel::save(Field which) {
    const QString text = m_fields[which]->text().trimmed();
    MqttChoice choice = m_publishing.choice();
    if (text == savedText(choice, which))
        return;
    takeText(choice, which, text);
    m_publishing.setChoice(choice); // a refusal is on the console
}

// Flips the stored flag, not the button's checked state, which the click has already changed.
// refresh() then sets the button to what was really stored, also after a refusal.
void MqttSettingsPanel::toggle(bool MqttChoice::*flag) {
    MqttChoice choice = m_publishing.choice();
    choice.*flag = !(choice.*flag);
    m_publishing.setChoice(choice);
    refresh();
    // Needs the text and visibility that refresh() has just set through showStatus().
    settings_form::revealStatus(m_status);
}

/*
 * Edits the saved MQTT settings and shows how publishing stands. Each edit copies the whole
 * MqttChoice from MqttSwitch, alters one member and hands the copy back through setChoice(), so
 * the panel keeps no settings of its own. Fields go through eventFilter() and save(), buttons
 * through toggle(). savedText() and takeText() translate between a member and its text and have to
 * stay each other's counterpart, since save() compares texts to find out whether anything changed.
 */
#include "screens/mqtt_settings.h"
#include "l10n.h"
#include "mqtt_rules.h"
#include "mqtt_switch.h"
#include "screens/settings_form.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace {
// The saved text of a field: what the user typed (the port as its number, none for the usual).
QString savedText(const MqttChoice& saved, MqttSettingsPanel::Field which) {
    switch (which) {
    case MqttSettingsPanel::HostField:
        return saved.host;
    case MqttSettingsPanel::PortField:
        // A port of 0 stands for the usual one and gives an empty text, which lets the placeholder
        // show through.
        return saved.port > 0 ? QString::number(saved.port) : QString();
    case MqttSettingsPanel::UserField:
        return saved.user;
    case MqttSettingsPanel::PasswordFileField:
        return saved.passwordFile;
    case MqttSettingsPanel::PrefixField:
        return saved.prefix;
    case MqttSettingsPanel::IntervalField:
        // QString::number() writes a dot whatever the system language, which the C locale in
        // takeText() reads back: 2.5 becomes "2.5" and 2.5 again. Zero is shown as an empty field.
        return saved.intervalS > 0.0 ? QString::number(saved.intervalS) : QString();
    // Named instead of using a default label, so that compilers which check switches over enums
    // can report a new field that has no case.
    case MqttSettingsPanel::kFieldCount:
        break;
    }
    return {};
}

// `choice` with the field's typed text; a port field that holds no port means the usual one.
void takeText(MqttChoice& choice, MqttSettingsPanel::Field which, const QString& text) {
    switch (which) {
    case MqttSettingsPanel::HostField:
        choice.host = text;
        return;
    case MqttSettingsPanel::PortField:
        // toInt() gives 0 for an empty or unreadable text, the same value savedText() shows as an
        // empty field.
        choice.port = text.toInt();
        return;
    case MqttSettingsPanel::UserField:
        choice.user = text;
        return;
    case MqttSettingsPanel::PasswordFileField:
        choice.passwordFile = text;
        return;
    case MqttSettingsPanel::PrefixField:
        // Emptied: the usual prefix again.
        choice.prefix = text.isEmpty() ? QString::fromLatin1(mqtt_rules::kDefaultPrefix) : text;
        return;
    case MqttSettingsPanel::IntervalField:
        // Read in the C locale to match the validator, so the decimal sign is a dot in every
        // language.
        choice.intervalS = text.isEmpty() ? 0.0 : QLocale::c().toDouble(text);
        return;
    case MqttSettingsPanel::kFieldCount:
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
    m_discovery = new RoundedButton(QString(), RoundedButton::settingsStyle(), this);
    for (RoundedButton* button : {m_publish, m_tls, m_discovery})
        button->setCheckable(true);
    // All three buttons share toggle(); the member pointer tells it which flag of the choice to
    // flip.
    connect(m_discovery, &QAbstractButton::clicked, this,
            [this] { toggle(&MqttChoice::discovery); });
    connect(m_publish, &QAbstractButton::clicked, this,
            [this] { toggle(&MqttChoice::publishing); });
    connect(m_tls, &QAbstractButton::clicked, this, [this] { toggle(&MqttChoice::tls); });
    addRow(PublishRow, {m_publish, m_tls}, column);
    // A braced list is evaluated from left to right, so the host field is created before the port
    // field. Qt's default tab order follows creation, which keeps the fields in the order of the
    // Field enum.
    addRow(BrokerRow, {addField(HostField, 150), addField(PortField, 70)}, column);
    addRow(UserRow, {addField(UserField, 150)}, column);
    addRow(PasswordFileRow, {addField(PasswordFileField, 232)}, column);
    addRow(PrefixRow, {addField(PrefixField, 150)}, column);
    addRow(IntervalRow, {addField(IntervalField, 70)}, column);
    addRow(DiscoveryRow, {m_discovery}, column);
    // The validators need fields that exist, so they come after the addField() calls above; until
    // then the m_fields entries are null.
    m_fields[PortField]->setValidator(new QIntValidator(1, 65535, m_fields[PortField]));
    auto* interval =
        new QDoubleValidator(0.0, mqtt_rules::kMaxIntervalS, 3, m_fields[IntervalField]);
    // Standard notation keeps out exponents such as 1e3.
    interval->setNotation(QDoubleValidator::StandardNotation);
    interval->setLocale(QLocale::c());
    m_fields[IntervalField]->setValidator(interval);
    m_status->setIndent(20);
    column->addWidget(m_status);
    column->addStretch();
    // The broker's news (connected, lost) comes while the screen shows.
    connect(&m_publishing, &MqttSwitch::changed, this, &MqttSettingsPanel::showStatus);
    refresh();
}

// Creates the field and records it under its enum value, where refresh(), save() and eventFilter()
// look it up. The password file gets a longer limit than the others because it holds a path.
QLineEdit* MqttSettingsPanel::addField(Field which, int width) {
    const int maxLength = which == PasswordFileField ? 4096
                          : which == PrefixField     ? int(mqtt_rules::kMaxPrefixLength)
                                                     : 255;
    m_fields[which] = settings_form::addField(this, width, maxLength, this);
    return m_fields[which];
}

void MqttSettingsPanel::addRow(Row row, const QList<QWidget*>& controls, QVBoxLayout* column) {
    m_labels[row] = settings_form::addRow(this, controls, column);
}

void MqttSettingsPanel::refresh() {
    const S& s = S::current();
    const QString five = QStringLiteral("     ");
    // Listed in the order of the Row enum, as the loop below pairs names and labels by index; a
    // new row needs its name at the same position.
    const QString names[kRowCount] = {s.mqttPublish(),      s.mqttBroker(), s.mqttUser(),
                                      s.mqttPasswordFile(), s.mqttPrefix(), s.mqttInterval(),
                                      s.mqttDiscovery()};
    for (int row = PublishRow; row < kRowCount; ++row)
        setLabelText(m_labels[row], five + names[row] + QLatin1Char(':'));
    m_fields[HostField]->setPlaceholderText(QStringLiteral("127.0.0.1"));
    m_fields[PortField]->setPlaceholderText(QStringLiteral("1883"));
    m_fields[PasswordFileField]->setPlaceholderText(
        QStringLiteral("~/.config/korva/mqtt-password"));
    m_fields[PrefixField]->setPlaceholderText(QString::fromLatin1(mqtt_rules::kDefaultPrefix));
    m_fields[IntervalField]->setPlaceholderText(QStringLiteral("0"));
    // Indexed by Field in the same way, so the order has to follow that enum.
    const QString fieldNames[kFieldCount] = {
        QStringLiteral("MQTT ") + s.mqttBroker(), QStringLiteral("MQTT port"),
        QStringLiteral("MQTT ") + s.mqttUser(),   QStringLiteral("MQTT ") + s.mqttPasswordFile(),
        QStringLiteral("MQTT ") + s.mqttPrefix(), QStringLiteral("MQTT ") + s.mqttInterval()};
    const MqttChoice saved = m_publishing.choice();
    for (int which = HostField; which < kFieldCount; ++which) {
        QLineEdit* field = m_fields[which];
        field->setAccessibleName(fieldNames[which]);
        const QString text = savedText(saved, Field(which));
        // A field with the focus may hold an unsaved edit and is left alone. The others are
        // written only when their text differs.
        if (!field->hasFocus() && field->text() != text)
            field->setText(text);
    }
    settings_form::showSwitch(m_publish, saved.publishing, /*labelled=*/true);
    // The TLS button carries a fixed text given in the constructor, unlike the other two, which
    // start without one.
    settings_form::showSwitch(m_tls, saved.tls, /*labelled=*/false);
    settings_form::showSwitch(m_discovery, saved.discovery, /*labelled=*/true);
    m_discovery->setAccessibleName(QStringLiteral("MQTT ") + s.mqttDiscovery());
    m_publish->setAccessibleName(QStringLiteral("MQTT ") + s.mqttPublish());
    m_tls->setAccessibleName(QStringLiteral("MQTT TLS"));
    showStatus();
}

// Also runs on its own when MqttSwitch reports a change, so broker news updates this line without
// touching the fields. A problem takes precedence over the publishing state; with neither, the
// line is hidden.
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

bool MqttSettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    for (int which = HostField; which < kFieldCount; ++which) {
        // Only the field that got the event is saved, and the event still travels on to it
        // afterwards.
        if (watched == m_fields[which] && settings_form::commitsField(event))
            save(Field(which));
    }
    return QWidget::eventFilter(watched, event);
}

void MqttSettingsPanel::save(Field which) {
    const QString text = m_fields[which]->text().trimmed();
    MqttChoice choice = m_publishing.choice();
    // Tabbing through an unchanged field stops here and does not set the choice again. Because the
    // text is trimmed first, added spaces around a host do not count as a change.
    if (text == savedText(choice, which))
        return;
    takeText(choice, which, text);
    m_publishing.setChoice(choice); // a refusal is on the console
}

void MqttSettingsPanel::toggle(bool MqttChoice::*flag) {
    // Works on a copy of the saved choice, so the other settings go back unchanged. The new value
    // comes from the saved flag, not from the button, which has already flipped itself on the
    // click.
    MqttChoice choice = m_publishing.choice();
    choice.*flag = !(choice.*flag);
    m_publishing.setChoice(choice);
    // Redraws the buttons from the choice now in force, which also corrects the clicked one if the
    // change was refused.
    refresh();
    settings_form::revealStatus(m_status);
}

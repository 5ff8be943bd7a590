#include "screens/mqtt_settings.h"
#include "key_value_store.h"
#include "l10n.h"
#include "mqtt_switch.h"
#include "screens/settings_form.h"
#include "settings.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// The saved text of a field: what the user typed (the port as its number).
QString savedText(const Settings& saved, MqttSettingsPanel::Field which) {
    switch (which) {
    case MqttSettingsPanel::HostField:
        return saved.value(settings::mqttHost);
    case MqttSettingsPanel::PortField:
        if (const std::optional<int> port = saved.saved(settings::mqttPort))
            return QString::number(*port);
        return {};
    case MqttSettingsPanel::UserField:
        return saved.value(settings::mqttUser);
    case MqttSettingsPanel::PasswordFileField:
        return saved.value(settings::mqttPasswordFile);
    }
    return {};
}

bool saveText(Settings& saved, MqttSettingsPanel::Field which, const QString& text) {
    const Setting<QString>* textSetting =
        which == MqttSettingsPanel::HostField   ? &settings::mqttHost
        : which == MqttSettingsPanel::UserField ? &settings::mqttUser
                                                : &settings::mqttPasswordFile;
    if (which == MqttSettingsPanel::PortField) {
        bool ok = false;
        const int port = text.toInt(&ok);
        // The field takes only ports; anything else leaves the usual one.
        return ok && settings::isPort(port) ? saved.set(settings::mqttPort, port)
                                            : saved.reset(settings::mqttPort);
    }
    return text.isEmpty() ? saved.reset(*textSetting) : saved.set(*textSetting, text);
}
} // namespace

MqttSettingsPanel::MqttSettingsPanel(KeyValueStore& store, MqttSwitch& publishing, QWidget* parent)
    : QWidget(parent), m_store(store), m_publishing(publishing),
      m_heading(plainLabel(Theme::font(16), Theme::primary, this)),
      m_status(plainLabel(Theme::font(12), Theme::white70, this)) {
    m_heading->setText(QStringLiteral("MQTT"));
    QVBoxLayout* column = settings_form::addSectionColumn(this, m_heading);

    m_publish = new RoundedButton(QString(), RoundedButton::settingsStyle(), this);
    m_tls = new RoundedButton(QStringLiteral("TLS"), RoundedButton::settingsStyle(), this);
    for (RoundedButton* button : {m_publish, m_tls})
        button->setCheckable(true);
    connect(m_publish, &QAbstractButton::clicked, this, [this] { toggle(settings::mqttEnabled); });
    connect(m_tls, &QAbstractButton::clicked, this, [this] { toggle(settings::mqttTls); });
    addRow(PublishRow, {m_publish, m_tls}, column);
    addRow(BrokerRow, {addField(HostField, 150), addField(PortField, 70)}, column);
    addRow(UserRow, {addField(UserField, 150)}, column);
    addRow(PasswordFileRow, {addField(PasswordFileField, 232)}, column);
    m_fields[PortField]->setValidator(new QIntValidator(1, 65535, m_fields[PortField]));
    m_status->setIndent(20);
    column->addWidget(m_status);
    column->addStretch();
    // The broker's news (connected, lost) comes while the screen shows.
    connect(&m_publishing, &MqttSwitch::changed, this, &MqttSettingsPanel::showStatus);
    refresh();
}

QLineEdit* MqttSettingsPanel::addField(Field which, int width) {
    m_fields[which] =
        settings_form::addField(this, width, which == PasswordFileField ? 4096 : 255, this);
    return m_fields[which];
}

void MqttSettingsPanel::addRow(Row row, const QList<QWidget*>& controls, QVBoxLayout* column) {
    m_labels[row] = settings_form::addRow(this, controls, column);
}

void MqttSettingsPanel::refresh() {
    const S& s = S::current();
    const QString five = QStringLiteral("     ");
    const QString names[4] = {s.mqttPublish(), s.mqttBroker(), s.mqttUser(), s.mqttPasswordFile()};
    for (int row = PublishRow; row <= PasswordFileRow; ++row)
        setLabelText(m_labels[row], five + names[row] + QLatin1Char(':'));
    m_fields[HostField]->setPlaceholderText(QStringLiteral("127.0.0.1"));
    m_fields[PortField]->setPlaceholderText(QStringLiteral("1883"));
    m_fields[PasswordFileField]->setPlaceholderText(
        QStringLiteral("~/.config/korva/mqtt-password"));
    const QString fieldNames[4] = {
        QStringLiteral("MQTT ") + s.mqttBroker(), QStringLiteral("MQTT port"),
        QStringLiteral("MQTT ") + s.mqttUser(), QStringLiteral("MQTT ") + s.mqttPasswordFile()};
    for (int which = HostField; which <= PasswordFileField; ++which) {
        QLineEdit* field = m_fields[which];
        field->setAccessibleName(fieldNames[which]);
        const QString saved = savedText(Settings(m_store), Field(which));
        if (!field->hasFocus() && field->text() != saved)
            field->setText(saved);
    }
    showSwitch(m_publish, settings::mqttEnabled);
    showSwitch(m_tls, settings::mqttTls);
    m_publish->setAccessibleName(QStringLiteral("MQTT ") + s.mqttPublish());
    m_tls->setAccessibleName(QStringLiteral("MQTT TLS"));
    showStatus();
}

void MqttSettingsPanel::showStatus() {
    const S& s = S::current();
    const MqttSwitch::State state = m_publishing.state();
    QString status;
    if (state.publishing)
        status = (state.brokerUp ? s.mqttPublishingTo() : s.mqttConnectingTo()).arg(state.broker);
    setLabelText(m_status, status);
    m_status->setVisible(!status.isEmpty());
}

void MqttSettingsPanel::showSwitch(RoundedButton* button, const Setting<bool>& setting) {
    const bool on = Settings(m_store).value(setting);
    settings_form::showSwitch(button, on, /*labelled=*/button == m_publish);
}

bool MqttSettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    for (int which = HostField; which <= PasswordFileField; ++which) {
        if (watched == m_fields[which] && settings_form::commitsField(event))
            save(Field(which));
    }
    return QWidget::eventFilter(watched, event);
}

void MqttSettingsPanel::save(Field which) {
    const QString text = m_fields[which]->text().trimmed();
    Settings saved(m_store);
    if (text == savedText(saved, which))
        return;
    saveText(saved, which, text); // a refusal is on the console
    m_publishing.applySaved();
}

void MqttSettingsPanel::toggle(const Setting<bool>& setting) {
    Settings saved(m_store);
    // Off is the default: nothing is kept for it.
    if (saved.value(setting))
        saved.reset(setting);
    else
        saved.set(setting, true);
    m_publishing.applySaved();
    refresh();
}

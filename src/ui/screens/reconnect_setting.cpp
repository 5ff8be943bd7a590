/*
 * Shows and flips one saved on/off setting; the row keeps no copy of it, so each action writes
 * through Reconnector and then redraws from what the store gives back.
 */
#include "screens/reconnect_setting.h"
#include "l10n.h"
#include "reconnector.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReconnectSetting, "korva.ui.settings")

ReconnectSetting::ReconnectSetting(KeyValueStore& store, QWidget* parent)
    : QWidget(parent), m_store(store), m_label(plainLabel(Theme::font(13), Theme::white70, this)),
      m_switch(new RoundedButton(QString(), RoundedButton::settingsStyle(), this)) {
    // A row as the alarm rows beside it: a 140-wide label, then the switch.
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 10, 0, 0);
    line->setSpacing(12);
    m_label->setFixedWidth(140);
    m_label->setWordWrap(true);
    line->addWidget(m_label);
    m_switch->setCheckable(true);
    line->addWidget(m_switch);
    line->addStretch();
    connect(m_switch, &QAbstractButton::clicked, this, &ReconnectSetting::toggle);
    refresh();
}

void ReconnectSetting::refresh() {
    const S& s = S::current();
    setLabelText(m_label, QStringLiteral("     ") + s.reconnectAutomatically() + QLatin1Char(':'));
    const bool on = Reconnector::savedSetting(m_store);
    // The click has already flipped the checkable button, so its state is set again from the
    // store; after a failed save it shows what is really saved.
    m_switch->setChecked(on);
    m_switch->setLabel(on ? s.alarmOn() : s.alarmOff());
    m_switch->setBackground(on ? Theme::secondaryContainer : Theme::white24);
    m_switch->setAccessibleName(s.reconnectAutomatically());
}

void ReconnectSetting::restoreDefault() {
    if (!Reconnector::saveSetting(m_store, false))
        qCWarning(lcReconnectSetting) << "could not remove the saved reconnection setting";
    refresh();
}

void ReconnectSetting::toggle() {
    // The new value is the opposite of the saved one, not of the button's check: saved off becomes
    // on, whatever the button shows at that moment.
    if (!Reconnector::saveSetting(m_store, !Reconnector::savedSetting(m_store)))
        qCWarning(lcReconnectSetting) << "could not save the reconnection setting";
    refresh();
}

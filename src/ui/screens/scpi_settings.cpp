/*
 * Shows an SCPI server's switch, port and status, and passes the user's changes on to its
 * ApiSwitch. The switch and the port field both work through server_port_row, and each action ends
 * in refresh(), which reads the server's state again. The panel therefore shows what the server
 * really does, even when a request failed.
 */
#include "screens/scpi_settings.h"
#include "api_switch.h"
#include "l10n.h"
#include "screens/server_port_row.h"
#include "screens/settings_form.h"
#include "settings.h"
#include "theme.h"
#include "widgets/labels.h"
#include "widgets/rounded_button.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcScpiPanel, "korva.ui.scpi")

ScpiSettingsPanel::ScpiSettingsPanel(ApiSwitch& scpi, QWidget* parent)
    : QWidget(parent), m_scpi(scpi), m_heading(plainLabel(Theme::font(16), Theme::primary, this)),
      m_status(plainLabel(Theme::font(12), Theme::white70, this)),
      m_listen(new RoundedButton(QString(), RoundedButton::settingsStyle(), this)),
      m_port(settings_form::addField(this, 70, 5, this)) {
    QVBoxLayout* column = settings_form::addSectionColumn(this, m_heading);
    m_listen->setCheckable(true);
    connect(m_listen, &QAbstractButton::clicked, this, &ScpiSettingsPanel::toggle);
    // Below 1024 a port needs privileges the program never has.
    m_port->setValidator(new QIntValidator(settings::kFirstApiPort, 65535, m_port));
    // refresh() writes to this label, so the row must be added before the first call.
    m_label = settings_form::addRow(this, {m_listen, m_port}, column);
    m_status->setIndent(20);
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    column->addStretch();
    refresh();
}

void ScpiSettingsPanel::refresh() {
    const S& s = S::current();
    // One copy of the state serves the whole refresh, so the switch, port and status line agree
    // with each other.
    const ApiSwitch::State state = m_scpi.state();
    setLabelText(m_heading, s.scpiHeading());
    setLabelText(m_label, QStringLiteral("     ") + s.apiListen() + QLatin1Char(':'));
    settings_form::showSwitch(m_listen, state.enabled);
    m_listen->setAccessibleName(s.scpiHeading() + QLatin1Char(' ') + s.apiListen());
    m_port->setAccessibleName(s.scpiHeading() + QLatin1Char(' ') + s.apiPort());
    m_port->setPlaceholderText(QString::number(state.port));
    if (!m_port->hasFocus())
        m_port->setText(QString::number(state.port));

    QString status;
    // With port 5025 the resource ends in "::5025::SOCKET". A server that neither listens nor has
    // failed leaves the text empty, and the line is hidden.
    if (state.listening)
        status = s.apiListening().arg(
                     QStringLiteral("TCPIP0::%1::%2::SOCKET").arg(state.address).arg(state.port)) +
                 QLatin1Char('\n') + (state.hasToken ? s.scpiTokenFirst() : s.scpiOpen());
    else if (state.failed)
        status = s.apiFailed().arg(state.port);
    setLabelText(m_status, status);
    m_status->setVisible(!status.isEmpty());
}

bool ScpiSettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    // The port is saved before the field handles the event itself. The base class returns false,
    // so Enter and the focus change still reach the field.
    if (settings_form::commitsField(event) && watched == m_port)
        savePort();
    return QWidget::eventFilter(watched, event);
}

void ScpiSettingsPanel::toggle() {
    if (!server_port_row::toggle(m_scpi, *m_port))
        qCWarning(lcScpiPanel) << "SCPI could not be switched as asked";
    // The click has already flipped the button; after a failed switch this puts it back to the
    // server's state.
    refresh();
    settings_form::revealStatus(m_status);
}

void ScpiSettingsPanel::savePort() {
    if (!server_port_row::savePort(m_scpi, *m_port))
        qCWarning(lcScpiPanel) << "the SCPI port could not be changed";
    refresh();
}

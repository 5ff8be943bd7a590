/*
 * Shows the local API's switch, port and token and passes changes on to ApiSwitch, which holds the
 * real state. Button clicks arrive by signal, while the two text fields are saved from
 * eventFilter(). A handler hands its change to ApiSwitch, logs a warning if that fails, and then
 * calls refresh(), which reads the state back and redraws the controls from it. What is drawn
 * therefore follows ApiSwitch and not the click.
 */
#include "screens/local_api_settings.h"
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

Q_LOGGING_CATEGORY(lcApiPanel, "korva.ui.api")

namespace {
// Below 1024 a port needs privileges the program never has.
// A token is a line of text; longer ones are cut where the field stops taking characters.
constexpr int kMaxTokenLength = 256;
} // namespace

LocalApiSettingsPanel::LocalApiSettingsPanel(ApiSwitch& api, QWidget* parent)
    : QWidget(parent), m_api(api), m_heading(plainLabel(Theme::font(16), Theme::primary, this)),
      m_status(plainLabel(Theme::font(12), Theme::white70, this)),
      m_listen(new RoundedButton(QString(), RoundedButton::settingsStyle(), this)),
      m_port(settings_form::addField(this, 70, 5, this)),
      m_token(settings_form::addField(this, 150, kMaxTokenLength, this)),
      m_clearToken(new RoundedButton(QString(), RoundedButton::settingsStyle(), this)) {
    QVBoxLayout* column = settings_form::addSectionColumn(this, m_heading);

    m_listen->setCheckable(true);
    connect(m_listen, &QAbstractButton::clicked, this, &LocalApiSettingsPanel::toggle);
    // The field takes at most five characters, the length of 65535, and the validator adds the
    // range. The field is the validator's parent, so both are deleted together.
    m_port->setValidator(new QIntValidator(settings::kFirstApiPort, 65535, m_port));
    m_labels[0] = settings_form::addRow(this, {m_listen, m_port}, column);
    // The token is a secret: typed hidden, never shown again, and kept only as its hash.
    m_token->setEchoMode(QLineEdit::Password);
    connect(m_clearToken, &QAbstractButton::clicked, this, &LocalApiSettingsPanel::clearToken);
    m_labels[1] = settings_form::addRow(this, {m_token, m_clearToken}, column);
    m_status->setIndent(20);
    m_status->setWordWrap(true);
    column->addWidget(m_status);
    column->addStretch();
    refresh();
}

void LocalApiSettingsPanel::refresh() {
    const S& s = S::current();
    const ApiSwitch::State state = m_api.state();
    setLabelText(m_heading, s.apiHeading());
    const QString five = QStringLiteral("     ");
    setLabelText(m_labels[0], five + s.apiListen() + QLatin1Char(':'));
    setLabelText(m_labels[1], five + s.apiToken() + QLatin1Char(':'));
    settings_form::showSwitch(m_listen, state.enabled);
    m_listen->setAccessibleName(s.apiHeading() + QLatin1Char(' ') + s.apiListen());
    m_port->setAccessibleName(s.apiHeading() + QLatin1Char(' ') + s.apiPort());
    m_port->setPlaceholderText(QString::number(state.port));
    // Enter saves while the field still has the focus, so a refresh can come in the middle of an
    // edit; writing the text then would replace what is being typed.
    if (!m_port->hasFocus())
        m_port->setText(QString::number(state.port));
    m_token->setAccessibleName(s.apiHeading() + QLatin1Char(' ') + s.apiToken());
    m_token->setPlaceholderText(state.hasToken ? s.apiTokenSaved() : s.apiTokenNone());
    m_clearToken->setLabel(s.apiClearToken());
    m_clearToken->setAccessibleName(s.apiClearToken() + QLatin1Char(' ') + s.apiToken());
    m_clearToken->setEnabled(state.hasToken);

    // Listening is checked before failure. With neither, the text stays empty and the line is
    // hidden. For port 8080 the shown URL ends in :8080/api/v1/, and a second line says whether
    // commands are accepted, which depends on a token being set.
    QString status;
    if (state.listening)
        status = s.apiListening().arg(
                     QStringLiteral("http://%1:%2/api/v1/").arg(state.address).arg(state.port)) +
                 QLatin1Char('\n') +
                 (state.hasToken ? s.apiCommandsWithToken() : s.apiCommandsRefused());
    else if (state.failed)
        status = s.apiFailed().arg(state.port);
    setLabelText(m_status, status);
    m_status->setVisible(!status.isEmpty());
}

bool LocalApiSettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    // The event is only watched here and still goes on to the field, which needs it for its own
    // key and focus handling.
    if (settings_form::commitsField(event)) {
        if (watched == m_port)
            savePort();
        else if (watched == m_token)
            saveToken();
    }
    return QWidget::eventFilter(watched, event);
}

void LocalApiSettingsPanel::toggle() {
    if (!server_port_row::toggle(m_api, *m_port))
        qCWarning(lcApiPanel) << "the API could not be switched as asked";
    // The click has already flipped the checkable button, so it is redrawn from the real state,
    // also after a failure.
    refresh();
    settings_form::revealStatus(m_status);
}

void LocalApiSettingsPanel::savePort() {
    if (!server_port_row::savePort(m_api, *m_port))
        qCWarning(lcApiPanel) << "the API port could not be changed";
    refresh();
}

void LocalApiSettingsPanel::saveToken() {
    const QString token = m_token->text().trimmed();
    // Leaving the blank field also ends up here and must not touch the saved token; removing it is
    // left to clearToken().
    if (token.isEmpty())
        return;
    if (!m_api.setToken(token))
        qCWarning(lcApiPanel) << "could not save the API token";
    // Emptied so that the secret does not stay in the widget, and so that losing the focus after
    // Enter finds nothing to save again.
    m_token->clear();
    refresh();
}

void LocalApiSettingsPanel::clearToken() {
    if (!m_api.setToken(QString()))
        qCWarning(lcApiPanel) << "could not remove the API token";
    refresh();
}

/*
 * Turns the text of a port field into requests to an ApiSwitch, falling back to the server's
 * current port when the text is no valid one.
 */
#include "screens/server_port_row.h"
#include "api_switch.h"
#include "settings.h"

#include <QLineEdit>

namespace server_port_row {

quint16 chosenPort(const QLineEdit& field, const ApiSwitch& server) {
    bool ok = false;
    const int port = field.text().trimmed().toInt(&ok);
    if (ok && settings::isApiPort(port))
        return quint16(port);
    return server.state().port;
}

bool toggle(ApiSwitch& server, const QLineEdit& field) {
    return server.setEnabled(!server.state().enabled, chosenPort(field, server));
}

bool savePort(ApiSwitch& server, QLineEdit& field) {
    const ApiSwitch::State state = server.state();
    const quint16 port = chosenPort(field, server);
    // An unchanged port counts as success without a call to the server, so leaving the field
    // doesn't disturb it.
    const bool moved = port == state.port || server.setEnabled(state.enabled, port);
    field.setText(QString::number(server.state().port));
    return moved;
}

} // namespace server_port_row

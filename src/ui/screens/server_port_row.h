#pragma once
#include <QtGlobal>

class ApiSwitch;
class QLineEdit;

// The switch-and-port row of a listening server's Device-screen section (the local API, SCPI).
namespace server_port_row {

// The port typed in `field`, or the server's current one when the field holds no port.
[[nodiscard]] quint16 chosenPort(const QLineEdit& field, const ApiSwitch& server);
// Switches the server on or off on the chosen port; false when it could not be done.
bool toggle(ApiSwitch& server, const QLineEdit& field);
// Moves the server to the port typed (a running one at once, a stopped one from its next
// start) and leaves the port in use in the field, also after a text that is no port. False
// when the move failed.
bool savePort(ApiSwitch& server, QLineEdit& field);

} // namespace server_port_row

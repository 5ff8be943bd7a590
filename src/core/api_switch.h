#pragma once
#include <QString>

// The local API as the Device screen works it: the saved choice (on or off, the port, the
// token) and what the API does now. The screen changes the choice and the API follows at once.
class ApiSwitch {
public:
    struct State {
        // Switched on (by the command line, the saved switch or the screen), whether or not it
        // could listen.
        bool enabled = false;
        // Whether the API listens now, and where ("127.0.0.1", the port).
        bool listening = false;
        QString address;
        // The listening port, or the saved one while the API is off.
        quint16 port = 0;
        // The last start failed (the port is taken, say); the console said why.
        bool failed = false;
        // Commands are accepted with a token; without one they are refused.
        bool hasToken = false;
    };

    virtual ~ApiSwitch() = default;
    [[nodiscard]] virtual State state() const = 0;
    // Saves the switch and the port, then starts (again, on a new port) or stops the API. False
    // when the store refused or the API could not listen.
    virtual bool setEnabled(bool enabled, quint16 port) = 0;
    // Saves the SHA-256 of `token` (empty: removes the saved token, so commands are refused)
    // and the running API takes it at once, keeping its clients. False when the store refused.
    virtual bool setToken(const QString& token) = 0;
};

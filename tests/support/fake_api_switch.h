#pragma once
// The local API's switch without a server: records what the device screen asks and answers as
// a started (or, with `failStart`, a refused) API would.
#include "api_switch.h"

#include <QList>
#include <QStringList>
#include <utility>

class FakeApiSwitch final : public ApiSwitch {
public:
    FakeApiSwitch() = default;
    explicit FakeApiSwitch(const State& start) : current(start) {}

    [[nodiscard]] State state() const override { return current; }

    bool setEnabled(bool enabled, quint16 port) override {
        enabledCalls.append({enabled, port});
        current.enabled = enabled;
        current.listening = enabled && !failStart;
        current.failed = enabled && failStart;
        current.address = current.listening ? QStringLiteral("127.0.0.1") : QString();
        current.port = port;
        return !current.failed;
    }

    bool setToken(const QString& token) override {
        tokens.append(token);
        current.hasToken = !token.isEmpty();
        return true;
    }

    State current{.enabled = false,
                  .listening = false,
                  .address = {},
                  .port = 8765,
                  .failed = false,
                  .hasToken = false};
    bool failStart = false;
    QList<std::pair<bool, quint16>> enabledCalls;
    QStringList tokens;
};

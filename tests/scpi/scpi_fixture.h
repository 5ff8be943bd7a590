#pragma once
// One SCPI session on the program's services (ProgramOnFakes: the real controls writing to a
// recorder, a manual clock), with the meter's lines fed to the decoder as its notifications
// bring them.
#include "command_helpers.h"
#include "commands.h"
#include "global.h"
#include "program_on_fakes.h"
#include "scpi_instrument.h"
#include "scpi_instruments.h"
#include "scpi_session.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class ScpiSessionFixture {
public:
    explicit ScpiSessionFixture(const QByteArray& tokenHash = {}) { open(tokenHash); }

    void open(const QByteArray& tokenHash) {
        session = std::make_unique<ScpiSession>(instruments, tokenHash);
        QObject::connect(session.get(), &ScpiSession::reply,
                         [this](const QByteArray& line) { replies.append(line); });
        QObject::connect(session.get(), &ScpiSession::closeRequested, [this] { ++closes; });
    }

    // Lines of the meter, each without its CR LF ("PO12.50", "RA3").
    void meter(const QStringList& lines) {
        for (const QString& line : lines)
            program.data->update((line + QStringLiteral("\r\n")).toUtf8());
    }
    void connectMeter() {
        Global::meter().isConnected = true;
        meter({QStringLiteral("RA3")});
    }
    // Every line of `input` (LF-separated) as the client sent it.
    void send(const QByteArray& input) {
        for (const QByteArray& line : input.split('\n'))
            session->receive(line);
    }
    // The error queue, oldest first, emptied.
    [[nodiscard]] QList<QByteArray> drainErrors() {
        QList<QByteArray> errors;
        replies.clear();
        for (int i = 0; i < 30; ++i) {
            session->receive("SYST:ERR?");
            if (replies.isEmpty() || replies.back() == "0,\"No error\"\n")
                break;
            errors.append(replies.back().chopped(1));
        }
        replies.clear();
        return errors;
    }

    ProgramOnFakes program;
    ScpiInstruments instruments{*program.data, *program.controls, program.clock};
    ScpiInstrument& instrument = instruments.at(0);
    std::unique_ptr<ScpiSession> session;
    QList<QByteArray> replies;
    int closes = 0;
};

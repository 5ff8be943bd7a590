/*
 * Gives each test its own program and API, started with the hash of kToken, so that command() can
 * authorize with the plain token. request() goes out through network and hands back the answer as
 * an HttpResult; a StreamClient collects what the stream sends. Replies and messages arrive while
 * the event loop runs, so tests wait with QTest::qWaitFor instead of sleeping. Readings can be fed
 * straight into the program's data with reading().
 */
#pragma once
// The API on the program's services (ProgramOnFakes), listening on a free loopback port, and
// clients that talk to it over real sockets: QNetworkAccessManager for HTTP, QWebSocket for the
// stream.
#include "api_token.h"
#include "global.h"
#include "local_api.h"
#include "program_on_fakes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <memory>

struct HttpResult {
    // Stays 0 when no HTTP answer came, so a comparison with a code such as 200 fails.
    int status = 0;
    QJsonObject body;
    QByteArray contentType;
    QByteArray allow;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Collects the text messages of one stream client.
struct StreamClient {
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    QList<QJsonObject> messages;

    // The handler holds this object's address, so a client must not be moved once built. It is
    // connected before open(), so the first message is not missed.
    explicit StreamClient(const QUrl& url) {
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived,
                         [this](const QString& text) {
                             messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
                         });
        socket->open(url);
    }
    // Messages of another type, such as "dropped" or "derived", are kept in messages but not
    // counted here.
    [[nodiscard]] int readings() const {
        int count = 0;
        for (const QJsonObject& message : messages)
            count += message.value(QStringLiteral("type")).toString() == QStringLiteral("reading");
        return count;
    }
};

class ApiFixture : public ::testing::Test {
protected:
    static inline const QString kToken = QStringLiteral("lab-bench-7 token");

    void SetUp() override { ASSERT_TRUE(startApi(api_token::hash(kToken))); }

    bool startApi(const QByteArray& tokenHash) {
        LocalApiOptions options;
        options.tokenHash = tokenHash;
        return api.start(options);
    }

    // Reads the port at each call, so it follows an API that was restarted elsewhere. The path may
    // carry a query.
    [[nodiscard]] QUrl url(const QString& path, const QString& scheme = QStringLiteral("http")) {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(api.port()).arg(path));
    }

    HttpResult request(const QByteArray& method, const QString& path,
                       const QByteArray& body = QByteArray(),
                       const QByteArray& authorization = QByteArray(),
                       const QByteArray& host = QByteArray()) {
        QNetworkRequest netRequest(url(path));
        if (!host.isEmpty())
            netRequest.setRawHeader("Host", host);
        if (!authorization.isEmpty())
            netRequest.setRawHeader("Authorization", authorization);
        if (!body.isEmpty())
            netRequest.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(netRequest, method, body));
        HttpResult result;
        // A timeout marks the test failed but does not end it: the caller gets the default result.
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000)) {
            ADD_FAILURE() << "no answer to " << method.constData() << " " << path.toStdString();
            return result;
        }
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A body that is not a JSON object becomes an empty object.
        result.body = QJsonDocument::fromJson(reply->readAll()).object();
        result.contentType = reply->rawHeader("Content-Type");
        result.allow = reply->rawHeader("Allow");
        result.error = reply->error();
        return result;
    }

    HttpResult command(const QString& path, const QByteArray& body = QByteArray()) {
        return request("POST", path, body, "Bearer " + kToken.toUtf8());
    }

    // One power reading from the meter, as a notification brings it.
    void reading(const QString& payload) {
        program.data->update(QStringLiteral("PO%1\r\n").arg(payload).toUtf8());
    }

    // Declared before api, which is built from its parts, and so destroyed after it.
    ProgramOnFakes program;
    LocalApi api{*program.data,     *program.figures,    *program.bleManager,
                 *program.controls, *program.sessionLog, program.clock};
    QNetworkAccessManager network;
};

/*
 * Sends notifications over D-Bus and handles the replies in callbacks. The constructor turns the
 * icon into a reference the service can use, and registerApplication() records whether the service
 * answers and whether it reads markup. show() takes title and message from an XML document,
 * consults those two findings and sends one Notify call. Until the answer arrives the service
 * counts as unknown: notifications are still sent, with the body unescaped.
 */
#include "desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QXmlStreamReader>

namespace {
Q_LOGGING_CATEGORY(lcNotify, "korva.notify")

// The service picks how long a notification stays.
constexpr int kDefaultExpiry = -1;

// The notification daemon is another process and cannot read our embedded resources, so an
// embedded icon is copied to the cache directory once and referred to there.
QString exportedResource(const QString& resource) {
    QString directory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (directory.isEmpty())
        directory = QDir::tempPath();
    // The target keeps just the file name, so resources of the same name from different
    // directories share one copy.
    const QString target =
        QDir(directory).filePath(QStringLiteral("notification-") + QFileInfo(resource).fileName());
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly)) {
        qCWarning(lcNotify) << "notification icon" << resource << "not found; showing none";
        return {};
    }
    const QByteArray bytes = source.readAll();
    QFile existing(target);
    // Contents are compared, not just existence, so a copy left from a different icon is replaced
    // and an identical one is not rewritten.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return target;
    existing.close();
    // QSaveFile writes to a temporary file and puts it in place at commit(), so the daemon does
    // not find a half-written image under the target name.
    QSaveFile copy(target);
    if (!QDir().mkpath(directory) || !copy.open(QIODevice::WriteOnly) || copy.write(bytes) < 0 ||
        !copy.commit()) {
        qCWarning(lcNotify) << "notification icon could not be written to" << target
                            << copy.errorString();
        return {};
    }
    return target;
}

QString iconReference(const QString& icon) {
    if (icon.isEmpty())
        return {};
    // Both spellings lead to the same resource path: "qrc:/icons/a.png" loses its first four
    // characters and becomes ":/icons/a.png". If the export fails, the empty result means a
    // notification without an icon.
    if (icon.startsWith(u':') || icon.startsWith(u"qrc:")) {
        const QString file =
            exportedResource(icon.startsWith(u':') ? icon : QStringLiteral(":") + icon.mid(4));
        return file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString();
    }
    const QFileInfo file(icon);
    // An absolute path counts as a file even if nothing is there. A relative one must exist;
    // otherwise the text is passed on as a themed icon name.
    if (file.isAbsolute() || file.exists())
        return QUrl::fromLocalFile(file.absoluteFilePath()).toString();
    return icon;
}

void reportFailure(const QString& why) {
    qCWarning(lcNotify).noquote() << QStringLiteral("显示通知失败: ") + why;
}
} // namespace

FreedesktopNotifier::FreedesktopNotifier(const QString& icon, const QDBusConnection& bus,
                                         QObject* parent)
    : QObject(parent), m_bus(bus), m_icon(iconReference(icon)) {}

void FreedesktopNotifier::registerApplication(std::function<void(bool available)> done) {
    // Shared by both outcomes. The state is set before `done` runs, so a show() called from `done`
    // already sees the result.
    const auto answer = [this, done = std::move(done)](bool available, const QString& why) {
        m_service = available ? Service::Available : Service::Missing;
        if (!available)
            qCWarning(lcNotify).noquote()
                << QStringLiteral("desktop notifications unavailable: ") + why;
        if (done)
            done(available);
    };
    if (!m_bus.isConnected()) {
        const QString why = m_bus.lastError().message();
        // Deferred to the event loop so that `done` runs after this method has returned, as it
        // does when the bus answers. With `this` as context, the call is dropped if the notifier
        // is destroyed first.
        QTimer::singleShot(0, this, [answer, why] { answer(false, why); });
        return;
    }
    // Asking for the capabilities also starts a service that is activated on demand.
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, answer](QDBusPendingCallWatcher* finished) {
                // The watcher is the sender of the signal being handled, so it must not be deleted
                // directly here.
                finished->deleteLater();
                const QDBusPendingReply<QStringList> reply = *finished;
                // A reply of an unexpected type also counts as an error, so value() below is read
                // from a real string list.
                if (reply.isError()) {
                    answer(false, reply.error().message());
                    return;
                }
                // Set before answer(), so a notification shown from `done` is already escaped
                // where needed.
                m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
                answer(true, {});
            });
}

void FreedesktopNotifier::show(const QString& document) {
    // Just a negative answer stops here; while the state is Unknown the call goes ahead and a
    // failure is logged from the reply.
    if (m_service == Service::Missing) {
        qCDebug(lcNotify) << "no notification service; a notification is not shown";
        return;
    }
    QString error;
    const std::optional<Texts> texts = parseDocument(document, &error);
    if (!texts) {
        reportFailure(error);
        return;
    }
    if (!m_bus.isConnected()) {
        reportFailure(m_bus.lastError().message());
        return;
    }

    // A service that reads markup would take "a < b" for a tag.
    const QString body = m_bodyMarkup ? texts->message.toHtmlEscaped() : texts->message;
    const QString summary = texts->title.isEmpty() ? kAppName : texts->title;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Order and types must match the Notify signature. The id is unsigned, so a plain 0 would be
    // sent as the wrong type; its value 0 asks for a new notification instead of replacing an
    // earlier one.
    call << kAppName << uint(0) << m_icon << summary << body << QStringList() << QVariantMap()
         << kDefaultExpiry;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError())
                    reportFailure(reply.error().message());
            });
}

// The first two text elements in document order become title and message, and further ones are
// ignored. The title may be empty but its element must be present, since with a single element the
// message is missing.
std::optional<FreedesktopNotifier::Texts>
FreedesktopNotifier::parseDocument(const QString& document, QString* error) {
    QXmlStreamReader reader(document);
    QStringList texts;
    while (!reader.atEnd()) {
        // readElementText() moves the reader to the matching end tag and includes the text of
        // child elements, so nested formatting does not cut the text short.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"text")
            texts.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Tested before the count: atEnd() is also true after a parse error, so a document that breaks
    // off after two complete texts would otherwise be accepted.
    if (reader.hasError())
        return fail(QStringLiteral("notification document is not well-formed: ") +
                    reader.errorString());
    if (texts.size() < 2)
        return fail(QStringLiteral("notification document has no message"));
    return Texts{texts.at(0), texts.at(1)};
}

#pragma once
#include "notifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Desktop notifications through the freedesktop notification service on the session bus
// (Linux). Elsewhere the composition root needs a tray-icon notifier instead; that one needs
// QtWidgets and so belongs to the ui layer. Nothing here ever waits for the bus.
class FreedesktopNotifier final : public QObject, public Notifier {
    Q_OBJECT
public:
    static inline const QString kAppName = QStringLiteral("KORVA Laser Power Meter");
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

    // The two texts of a notification document.
    struct Texts {
        QString title;
        QString message;
    };

    // `icon`: an image file or an embedded resource (":/...", sent as a file URI) or the name of
    // a themed icon.
    explicit FreedesktopNotifier(const QString& icon = {},
                                 const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    // Finds out whether the notification service is there and whether it reads markup, and
    // answers through `done` later. After a negative answer notifications are dropped quietly:
    // the program runs without them.
    void registerApplication(std::function<void(bool available)> done = {});
    void show(const QString& document) override;

    [[nodiscard]] QString appIcon() const { return m_icon; }
    // The texts of a notification document, unescaped; nullopt (and why in `error`) when it
    // has no message.
    [[nodiscard]] static std::optional<Texts> parseDocument(const QString& document,
                                                            QString* error = nullptr);

private:
    enum class Service { Unknown, Available, Missing };

    QDBusConnection m_bus;
    QString m_icon;
    Service m_service = Service::Unknown;
    bool m_bodyMarkup = false;
};

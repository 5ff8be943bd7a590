#pragma once
#include "notifier.h"

#include <QObject>
#include <QString>

// Every message the program gives the user, on its way to the desktop notification service:
// the window shows each one as well (many lab PCs have no notification service, and a toast is
// easily missed). A message that describes a state rather than an event (recording failing)
// is held until the state ends. The instrument hands this, not the platform's notifier, to
// everything that tells the user something.
class UserMessages final : public QObject, public Notifier {
    Q_OBJECT
public:
    explicit UserMessages(Notifier& desktop, QObject* parent = nullptr);

    // A notification document (Commands::toastDocument): shown on the desktop and told to the
    // window.
    void show(const QString& document) override;
    // A message for the window alone (the adapter being off: the window's own business).
    void tell(const QString& text);

    // The message that stays in the window until cleared; empty: none.
    void setHeld(const QString& text);
    [[nodiscard]] QString held() const { return m_held; }
    [[nodiscard]] QString last() const { return m_last; }

    // The message text a notification document carries (its last <text> element).
    [[nodiscard]] static QString textOf(const QString& document);

signals:
    void told(const QString& text);
    void heldChanged(const QString& text);

private:
    Notifier& m_desktop;
    QString m_last;
    QString m_held;
};

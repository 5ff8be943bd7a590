/*
 * Forwards each notification document to the desktop and signals its text to the window, while a
 * separately held text stays until it is replaced.
 */
#include "user_messages.h"

#include <QXmlStreamReader>

UserMessages::UserMessages(Notifier& desktop, QObject* parent)
    : QObject(parent), m_desktop(desktop) {}

void UserMessages::show(const QString& document) {
    m_desktop.show(document);
    tell(textOf(document));
}

void UserMessages::tell(const QString& text) {
    // A document without text leaves last() as it was and emits nothing.
    if (text.isEmpty())
        return;
    m_last = text;
    emit told(text);
}

void UserMessages::setHeld(const QString& text) {
    if (text == m_held)
        return;
    m_held = text;
    emit heldChanged(text);
}

QString UserMessages::textOf(const QString& document) {
    QXmlStreamReader xml(document);
    QString text;
    while (!xml.atEnd()) {
        // Each match overwrites the one before, so the last element wins.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"text")
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    // The document ends with blanks after </toast>; anything else wrong keeps what was read.
    return text.trimmed();
}

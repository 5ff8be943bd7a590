#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

// The contents of the session logs in `folder`, oldest (by name) first; an unreadable one is
// empty.
[[nodiscard]] inline QList<QByteArray> sessionFileContents(const QString& folder) {
    QList<QByteArray> contents;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        contents << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return contents;
}

#pragma once
#include <QBluetoothUuid>
#include <QMetaEnum>
#include <QString>

// How QtBleLink names UUIDs and Qt's error values in its answers and console lines.
namespace qtblelink {

// Services and characteristics are keyed and reported by their lower-case UUID text.
inline QString uuidText(const QBluetoothUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

// The enumerator's own name, e.g. "ConnectionError", for errors Qt gives no text for.
template <typename Enum> QString enumKey(Enum value) {
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

} // namespace qtblelink

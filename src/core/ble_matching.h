#pragma once
// How the link manager recognises the meter's link and service.
#include "ble_central.h"

#include <QString>

namespace blelink {

// Centrals spell addresses in either case.
[[nodiscard]] inline bool sameAddress(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The 16-bit short UUID stands at characters 4 to 7 of a UUID built on the Bluetooth base UUID;
// the service is accepted in either case.
[[nodiscard]] inline bool isMeterService(const QString& uuid) {
    return uuid.toUpper().mid(4, 4) == kMeterServiceShortUuid;
}

} // namespace blelink

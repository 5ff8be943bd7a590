/*
 * Turns an adapter state into a fixed lower-case word; Unknown and a value outside the enum both
 * end as "unknown".
 */
#include "ble_central.h"

QString adapterStateName(AdapterState state) {
    switch (state) {
    case AdapterState::On:
        return QStringLiteral("on");
    case AdapterState::Off:
        return QStringLiteral("off");
    case AdapterState::Disabled:
        return QStringLiteral("disabled");
    case AdapterState::Unsupported:
        return QStringLiteral("unsupported");
    case AdapterState::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

/*
 * Styles the connect button and copies the shared meter state into it. A press reaches
 * autoConnectBle() only while isBleBusy is false. Nothing in the class watches the meter, so
 * refresh() has to be called after each change of label, colour or busy state.
 */
#include "widgets/connect_button.h"
#include "ble_manage.h"
#include "global.h"
#include "widgets/material_icons.h"

namespace {
IconButton::Style connectStyle() {
    IconButton::Style style;
    style.size = QSize(76, 56);
    style.radius = 15;
    style.border = 0x63F31000;
    style.iconSize = 26;
    style.labelSize = 10;
    style.boldLabel = true;
    return style;
}
} // namespace

ConnectButton::ConnectButton(BleManager& bleManager, QWidget* parent)
    : IconButton(MaterialIcon::bluetooth, connectStyle(), parent) {
    setToolTip(QStringLiteral("BlueTooth"));
    setAccessibleName(QStringLiteral("Connect"));
    setIconColor(0xFF2F82FF);
    // The manager is captured by reference and must outlive the button.
    connect(this, &QAbstractButton::clicked, this, [&bleManager] {
        if (!Global::meter().isBleBusy)
            bleManager.autoConnectBle();
    });
    refresh();
}

void ConnectButton::refresh() {
    setLabel(Global::meter().bleState);
    setLabelColor(Global::meter().bleBtColor);
    setAccessibleDescription(Global::meter().bleState);
    // Enabled even while busy, so the label and icon keep the link state's full colours.
    setBusy(Global::meter().isBleBusy);
}

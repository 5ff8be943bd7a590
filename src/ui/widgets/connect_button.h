#pragma once
#include "widgets/icon_button.h"

class BleManager;

// The floating connect button: the Bluetooth icon over the link-state label, in the label's
// colour. While a link operation runs it shows the busy cursor and ignores presses; otherwise
// a press connects or disconnects.
class ConnectButton : public IconButton {
    Q_OBJECT
public:
    explicit ConnectButton(BleManager& bleManager, QWidget* parent = nullptr);
    void refresh();
};

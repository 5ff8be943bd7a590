#pragma once
#include "icon_button.h"

// The floating connect button: the Bluetooth icon over the link-state label, in the label's
// colour. Disabled while a link operation runs; otherwise a press connects or disconnects.
class ConnectButton : public IconButton {
    Q_OBJECT
public:
    explicit ConnectButton(QWidget* parent = nullptr);
    void refresh();
};

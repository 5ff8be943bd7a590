#pragma once
#include "global.h"

// While it lives, Global::meter() is `display`: the code of one meter (its decoder, its link,
// its timers) reads and writes that meter's display values, whichever meter the screens show.
// Scopes nest; each puts back what was there before it.
class MeterScope {
public:
    explicit MeterScope(MeterDisplay& display) : m_before(Global::setMeter(&display)) {}
    ~MeterScope() { Global::setMeter(m_before); }
    MeterScope(const MeterScope&) = delete;
    MeterScope& operator=(const MeterScope&) = delete;

private:
    MeterDisplay* m_before;
};

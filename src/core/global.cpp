/*
 * Builds a meter's start display values and puts the application-wide ones back, taking the texts
 * from the catalogue at the time of the call.
 */
#include "global.h"
#include "l10n.h"
#include "settings_keys.h"

MeterDisplay MeterDisplay::fresh() {
    MeterDisplay display;
    display.refreshLabel = S::current().refreshM();
    display.bleState = S::current().notConnected();
    return display;
}

void Global::reset() {
    s_firstMeter = MeterDisplay::fresh();
    // Both pointers move together, so isShownMeter() is true after a reset.
    s_meter = s_shown = &s_firstMeter;
    chartScreenWidth = 340.0;
    chartScreenHeight = 200.0;
    size = QSizeF(chartScreenWidth, chartScreenHeight);
    powerDigitalColor = settings::kDefaultDigitalColor;
    powerProgressColor = settings::kDefaultProgressColor;
    powerChartColor = settings::kDefaultChartColor;
    currentPageIndex = 0;
    isShowProgress = false;
    screenWidth = 0.0;
    screenHeight = 0.0;
}

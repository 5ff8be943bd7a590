#include "global.h"
#include "l10n.h"
#include "settings_keys.h"

void Global::reset() {
    powerDisplay = QStringLiteral("---- ");
    powerUnit = QStringLiteral("mW");
    meterDisplay = QStringLiteral("---- ");
    meterUnit = QStringLiteral("mW");
    isHold = false;
    hideFlash = true;
    isAccumulate = false;
    maxPointDy = 0.0;
    halfCount = 0;
    combinPowerCount = 1;
    pointCount = 200;
    singleMaxX = 20.0;
    chartScreenWidth = 340.0;
    chartScreenHeight = 200.0;
    size = QSizeF(chartScreenWidth, chartScreenHeight);
    coordinate = CoordinateModel{axisRange10mW, {}};
    fullScale0 = 200;
    fullScale1 = 2000;
    fullScale2 = 20000;
    rangeLabel0 = QStringLiteral("200mW");
    rangeLabel1 = QStringLiteral("2 W");
    rangeLabel2 = QStringLiteral("20 W");
    waveLengthIndex = kStartWaveLengthIndex;
    refreshLabel = S::current().refreshM();
    powerDigitalColor = settings::kDefaultDigitalColor;
    powerProgressColor = settings::kDefaultProgressColor;
    powerChartColor = settings::kDefaultChartColor;
    currentPageIndex = 0;
    isShowProgress = false;
    screenWidth = 0.0;
    screenHeight = 0.0;
    bleState = S::current().notConnected();
    bleBtColor = 0xFFDFA072;
    isBleBusy = false;
    isConnected = false;
    isManualDisconnect = false;
    colorRangeBt0 = colorRangeBt1 = colorRangeBt2 = colorRangeBt3 = kRangeButtonIdleColor;
}

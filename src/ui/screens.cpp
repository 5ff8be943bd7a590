#include "screens.h"
#include "calibrate.h"
#include "chart_page.h"
#include "device_info.h"
#include "home_page.h"

ScreenFrame* makeScreen(int pageIndex, QWidget* parent) {
    switch (pageIndex) {
    case HomePageIndex:
        return new HomePage(parent);
    case ChartPageIndex:
        return new Chart(parent);
    case CalibratePageIndex:
        return new Calibrate(parent);
    case DeviceInfoPageIndex:
        return new DeviceInfo(parent);
    default:
        return nullptr;
    }
}

/*
 * Builds the screen that belongs to a page index, with the given services and parent; an index
 * without a case gives nullptr, which the caller must expect.
 */
#include "screens.h"
#include "calibrate.h"
#include "chart_page.h"
#include "device_info.h"
#include "home_page.h"

ScreenFrame* makeScreen(int pageIndex, const Services& services, QWidget* parent) {
    switch (pageIndex) {
    case HomePageIndex:
        return new HomePage(services, parent);
    case ChartPageIndex:
        return new Chart(services, parent);
    case CalibratePageIndex:
        return new Calibrate(services, parent);
    case DeviceInfoPageIndex:
        return new DeviceInfo(services, parent);
    default:
        return nullptr;
    }
}

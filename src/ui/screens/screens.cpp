/*
 * One switch ties each page index to its concrete screen class, so a caller needs only the
 * ScreenFrame base; a page added without a case here falls to the default and yields nullptr.
 */
#include "screens/screens.h"
#include "screens/calibrate.h"
#include "screens/chart_page.h"
#include "screens/device_info.h"
#include "screens/home_page.h"
#include "screens/tuning_page.h"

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
    case TuningPageIndex:
        return new TuningPage(services, parent);
    default:
        return nullptr;
    }
}

#include "screens.h"
#include "chart_page.h"
#include "home_page.h"

#if __has_include("calibrate.h")
#include "calibrate.h"
#define KORVA_HAVE_CALIBRATE 1
#endif
#if __has_include("device_info.h")
#include "device_info.h"
#define KORVA_HAVE_DEVICE_INFO 1
#endif

ScreenFrame* makeScreen(int pageIndex, QWidget* parent) {
    switch (pageIndex) {
    case HomePageIndex:
        return new HomePage(parent);
    case ChartPageIndex:
        return new Chart(parent);
#ifdef KORVA_HAVE_CALIBRATE
    case CalibratePageIndex:
        return new Calibrate(parent);
#endif
#ifdef KORVA_HAVE_DEVICE_INFO
    case DeviceInfoPageIndex:
        return new DeviceInfo(parent);
#endif
    default:
        return nullptr;
    }
}

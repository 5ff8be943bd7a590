#pragma once
#include "axis_range.h"
#include "power_scale.h"
#include "settings_keys.h"

#include <QSizeF>
#include <QString>
#include <cstdint>

// The chart's axes as the measurement core sees them: only the current vertical range. The
// coordinate-system painter draws from it.
struct CoordinateModel {
    AxisData axisData;
    // How the power axis places and labels powers: the readout's unit.
    PowerScale scale;
};

// Colours of the range buttons' labels (ranges 0, 1, 2 and automatic).
inline constexpr std::uint32_t kRangeButtonIdleColor = 0x3DFFFFFF; // white at 24 %

// What the screens show of one meter: its readout, its chart's scale, its ranges and its link.
// Each connected meter keeps its own; Global::meter() is the one the code running now works for.
struct MeterDisplay {
    // Readout
    QString powerDisplay = QStringLiteral("---- ");
    QString powerUnit = QStringLiteral("mW");
    // The meter's own reading, in W/mW and without the correction factor, whatever the readout
    // shows: the calibration screen compares the meter with a reference.
    QString meterDisplay = QStringLiteral("---- ");
    QString meterUnit = QStringLiteral("mW");
    bool isHold = false;
    bool hideFlash = true;

    // Chart
    bool isAccumulate = false;
    double maxPointDy = 0.0;
    int halfCount = 0;
    int combinPowerCount = 1; // 2 to the power halfCount
    int pointCount = 200;
    double singleMaxX = 20.0;
    CoordinateModel coordinate{makeAxisRange(10, 20.0), {}};

    // Model-dependent ranges (the 20 W model until the meter reports its model)
    int fullScale0 = 200;
    int fullScale1 = 2000;
    int fullScale2 = 20000;
    QString rangeLabel0 = QStringLiteral("200mW");
    QString rangeLabel1 = QStringLiteral("2 W");
    QString rangeLabel2 = QStringLiteral("20 W");

    // The wavelength until the meter reports its own: 450 nm.
    static constexpr int kStartWaveLengthIndex = 50;
    int waveLengthIndex = kStartWaveLengthIndex; // wavelength minus 400 nm
    QString refreshLabel;                        // set from the catalogue by fresh()

    // Link
    QString bleState; // set from the catalogue by fresh()
    std::uint32_t bleBtColor = 0xFFDFA072;
    bool isBleBusy = false;
    bool isConnected = false;
    bool isManualDisconnect = false;

    // The range buttons' label colours
    std::uint32_t colorRangeBt0 = kRangeButtonIdleColor;
    std::uint32_t colorRangeBt1 = kRangeButtonIdleColor;
    std::uint32_t colorRangeBt2 = kRangeButtonIdleColor;
    std::uint32_t colorRangeBt3 = kRangeButtonIdleColor;

    // Start values, with the texts from the current catalogue.
    [[nodiscard]] static MeterDisplay fresh();
};

// Application-wide values, one copy for the whole run. Colours are ARGB.
class Global {
public:
    // The display values of the meter the running code works for: the shown meter's, unless a
    // MeterScope of another meter is open (meter_scope.h).
    [[nodiscard]] static MeterDisplay& meter() { return *s_meter; }
    // Where meter() points; MeterScope moves it and puts it back.
    static MeterDisplay* setMeter(MeterDisplay* display) {
        MeterDisplay* before = s_meter;
        s_meter = display;
        return before;
    }
    // The display values of the first meter (the only one in a one-meter run).
    [[nodiscard]] static MeterDisplay& firstMeter() { return s_firstMeter; }
    // The meter the screens show, and whether the running code works for it: code of another
    // meter must not rebuild a screen at once (it would show that meter's values).
    [[nodiscard]] static MeterDisplay& shownMeter() { return *s_shown; }
    [[nodiscard]] static bool isShownMeter() { return s_meter == s_shown; }
    // Makes `display` the shown meter and the one meter() points at.
    static void showMeter(MeterDisplay& display) { s_meter = s_shown = &display; }

    static constexpr int kStartWaveLengthIndex = MeterDisplay::kStartWaveLengthIndex;

    // Chart
    static inline double chartScreenWidth = 340.0;
    static inline double chartScreenHeight = 200.0;
    static inline QSizeF size{340.0, 200.0};

    // The thirteen vertical axis ranges.
    static inline const AxisData axisRange40W = makeAxisRange(40000, 20.0);
    static inline const AxisData axisRange30W = makeAxisRange(30000, 20.0);
    static inline const AxisData axisRange20W = makeAxisRange(20000, 20.0);
    static inline const AxisData axisRange10W = makeAxisRange(10000, 20.0);
    static inline const AxisData axisRange5W = makeAxisRange(5000, 20.0);
    static inline const AxisData axisRange2W = makeAxisRange(2000, 20.0);
    static inline const AxisData axisRange1W = makeAxisRange(1000, 20.0);
    static inline const AxisData axisRange500mW = makeAxisRange(500, 20.0);
    static inline const AxisData axisRange200mW = makeAxisRange(200, 20.0);
    static inline const AxisData axisRange100mW = makeAxisRange(100, 20.0);
    static inline const AxisData axisRange50mW = makeAxisRange(50, 20.0);
    static inline const AxisData axisRange20mW = makeAxisRange(20, 20.0);
    static inline const AxisData axisRange10mW = makeAxisRange(10, 20.0);

    // Display colours
    static inline std::uint32_t powerDigitalColor = settings::kDefaultDigitalColor;
    static inline std::uint32_t powerProgressColor = settings::kDefaultProgressColor;
    static inline std::uint32_t powerChartColor = settings::kDefaultChartColor;

    // Screens
    static inline int currentPageIndex = 0;
    static inline bool isShowProgress = false;
    static inline double screenWidth = 0.0;
    static inline double screenHeight = 0.0;

    // Every value back to its start value (the first meter's too, which becomes the one
    // meter() points at); the texts come from the current catalogue.
    static void reset();

private:
    static inline MeterDisplay s_firstMeter{};
    static inline MeterDisplay* s_meter = &s_firstMeter;
    static inline MeterDisplay* s_shown = &s_firstMeter;
};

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

// Application-wide values, one copy for the whole run. Colours are ARGB.
class Global {
public:
    // Readout
    static inline QString powerDisplay = QStringLiteral("---- ");
    static inline QString powerUnit = QStringLiteral("mW");
    // The meter's own reading, in W/mW and without the correction factor, whatever the readout
    // shows: the calibration screen compares the meter with a reference.
    static inline QString meterDisplay = QStringLiteral("---- ");
    static inline QString meterUnit = QStringLiteral("mW");
    static inline bool isHold = false;
    static inline bool hideFlash = true;

    // Chart
    static inline bool isAccumulate = false;
    static inline double maxPointDy = 0.0;
    static inline int halfCount = 0;
    static inline int combinPowerCount = 1; // 2 to the power halfCount
    static inline int pointCount = 200;
    static inline double singleMaxX = 20.0;
    static inline double chartScreenWidth = 340.0;
    static inline double chartScreenHeight = 200.0;
    static inline QSizeF size{340.0, 200.0};
    static inline CoordinateModel coordinate{makeAxisRange(10, 20.0), {}};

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

    // Model-dependent ranges (the 20 W model until the meter reports its model)
    static inline int fullScale0 = 200;
    static inline int fullScale1 = 2000;
    static inline int fullScale2 = 20000;
    static inline QString rangeLabel0 = QStringLiteral("200mW");
    static inline QString rangeLabel1 = QStringLiteral("2 W");
    static inline QString rangeLabel2 = QStringLiteral("20 W");

    // The wavelength until the meter reports its own: 450 nm.
    static constexpr int kStartWaveLengthIndex = 50;
    static inline int waveLengthIndex = kStartWaveLengthIndex; // wavelength minus 400 nm
    static inline QString refreshLabel;                        // set from the catalogue by reset()

    // Display colours
    static inline std::uint32_t powerDigitalColor = settings::kDefaultDigitalColor;
    static inline std::uint32_t powerProgressColor = settings::kDefaultProgressColor;
    static inline std::uint32_t powerChartColor = settings::kDefaultChartColor;

    // Screens
    static inline int currentPageIndex = 0;
    static inline bool isShowProgress = false;
    static inline double screenWidth = 0.0;
    static inline double screenHeight = 0.0;

    // Link
    static inline QString bleState; // set from the catalogue by reset()
    static inline std::uint32_t bleBtColor = 0xFFDFA072;
    static inline bool isBleBusy = false;
    static inline bool isConnected = false;
    static inline bool isManualDisconnect = false;

    // Every value back to its start value; the texts come from the current catalogue.
    static void reset();
};

// Colours of the range buttons' labels (ranges 0, 1, 2 and automatic).
inline constexpr std::uint32_t kRangeButtonIdleColor = 0x3DFFFFFF; // white at 24 %
inline std::uint32_t colorRangeBt0 = kRangeButtonIdleColor;
inline std::uint32_t colorRangeBt1 = kRangeButtonIdleColor;
inline std::uint32_t colorRangeBt2 = kRangeButtonIdleColor;
inline std::uint32_t colorRangeBt3 = kRangeButtonIdleColor;

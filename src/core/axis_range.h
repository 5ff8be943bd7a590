#pragma once
#include <QString>

// One vertical axis range of the power chart.
struct AxisData {
    double maxX = 20.0; // time-axis length when the record was made (s); not used for drawing
    double minX = 0.0;
    double maxY = 10.0; // top of the axis in mW
    double minY = 0.0;
    QString unit = QStringLiteral("mW"); // "W" or "mW"
    double unitDivisor = 1.0;            // mW per axis unit
    int fractionDigits = 0;              // decimals of the axis labels

    // "CooConfig{maxX: 20.0, minX: 0.0, maxY: 10.0, minY: 0.0}"
    [[nodiscard]] QString toString() const;

    friend bool operator==(const AxisData&, const AxisData&) = default;
};

// The shortest decimal text that reads back as `value`, with at least one decimal ("20.0").
[[nodiscard]] QString shortestRealText(double value);

// A range in mW ("W" axes show one decimal, "mW" axes none).
[[nodiscard]] AxisData makeAxisRange(double maxYmW, double maxX);

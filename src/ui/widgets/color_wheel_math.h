#pragma once
#include <QPointF>
#include <cstdint>

// The colour wheel's geometry: hue is the angle around the centre, 0 straight above it and
// growing clockwise (y grows downwards), saturation the distance from the centre over the
// radius. Every colour picked on the wheel has full brightness.
namespace colorwheel {
inline constexpr double kRadius = 140.0;
inline constexpr QPointF kCentre{150.0, 150.0};

struct Pick {
    double hue = 0.0;        // degrees, 0 <= hue < 360
    double saturation = 0.0; // 0..1
    QPointF thumb;           // the thumb's centre, on or inside the rim
    std::uint32_t color = 0xFFFFFFFF;
};

// What a pointer at `position` picks. Positions beyond the rim pick saturation 1 with the thumb
// on the rim in the pointer's direction.
[[nodiscard]] Pick pickAt(QPointF position, QPointF centre = kCentre, double radius = kRadius);

// What the pick of `hue` (degrees, any value: turned into 0..360) and `saturation` (clamped to
// 0..1) is: the keyboard's way to the same picks as the pointer's.
[[nodiscard]] Pick pickOf(double hue, double saturation, QPointF centre = kCentre,
                          double radius = kRadius);

// Opaque ARGB of hue (degrees) and saturation at full brightness; channels rounded half away
// from zero.
[[nodiscard]] std::uint32_t hsvToArgb(double hue, double saturation);

struct HueSaturation {
    double hue = 0.0;
    double saturation = 0.0;
};
// Hue and saturation of an ARGB colour (hexcone model); hue 0 for greys.
[[nodiscard]] HueSaturation hueSaturation(std::uint32_t argb);

// Where the thumb sits for a colour; its brightness plays no part.
[[nodiscard]] QPointF thumbFor(std::uint32_t argb, QPointF centre = kCentre,
                               double radius = kRadius);
} // namespace colorwheel

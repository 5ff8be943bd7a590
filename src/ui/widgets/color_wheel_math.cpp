/*
 * Converts between points on a colour wheel, hue with saturation, and ARGB colours at full
 * brightness. Hue 0 is at the top and grows clockwise. pickAt() starts from a point and pickOf()
 * from hue and saturation; both fill a whole Pick through hsvToArgb(). thumbFor() goes the other
 * way, from a colour to its point.
 */
#include "widgets/color_wheel_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace colorwheel {
namespace {
std::uint32_t channel(double value) {
    return static_cast<std::uint32_t>(std::clamp(std::round(255.0 * value), 0.0, 255.0));
}
} // namespace

Pick pickAt(QPointF position, QPointF centre, double radius) {
    const double dx = position.x() - centre.x();
    const double dy = position.y() - centre.y();
    const double distance = std::sqrt(dx * dx + dy * dy);
    const double angle = std::atan2(dy, dx);

    Pick pick;
    // With y pointing down, atan2() grows clockwise from the right; adding 90 puts zero at the
    // top. Up and left gives -135 + 90 = -45, wrapped to 315.
    pick.hue = angle * 180.0 / std::numbers::pi + 90.0;
    if (pick.hue < 0.0)
        pick.hue += 360.0;
    pick.saturation = std::min(distance / radius, 1.0);
    // A point beyond the rim keeps its direction, with the thumb held on the rim.
    const double reach = std::min(distance, radius);
    pick.thumb =
        QPointF(centre.x() + reach * std::cos(angle), centre.y() + reach * std::sin(angle));
    pick.color = hsvToArgb(pick.hue, pick.saturation);
    return pick;
}

Pick pickOf(double hue, double saturation, QPointF centre, double radius) {
    Pick pick;
    pick.hue = std::fmod(hue, 360.0);
    if (pick.hue < 0.0)
        pick.hue += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0.
    if (pick.hue >= 360.0)
        pick.hue -= 360.0;
    pick.saturation = std::clamp(saturation, 0.0, 1.0);
    const double theta = (pick.hue - 90.0) * std::numbers::pi / 180.0;
    const double reach = pick.saturation * radius;
    pick.thumb =
        QPointF(centre.x() + reach * std::cos(theta), centre.y() + reach * std::sin(theta));
    pick.color = hsvToArgb(pick.hue, pick.saturation);
    return pick;
}

// Expects a hue from 0 up to 360. Hue 30 at saturation 0.5 gives chroma 0.5, second 0.25 and match
// 0.5, so red 1, green 0.75, blue 0.5: 0xFFFFBF80.
std::uint32_t hsvToArgb(double hue, double saturation) {
    constexpr double value = 1.0;
    const double chroma = saturation * value;
    const double second = chroma * (1.0 - std::abs(std::fmod(hue / 60.0, 2.0) - 1.0));
    const double match = value - chroma;
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    if (hue < 60.0) {
        r = chroma;
        g = second;
    } else if (hue < 120.0) {
        r = second;
        g = chroma;
    } else if (hue < 180.0) {
        g = chroma;
        b = second;
    } else if (hue < 240.0) {
        g = second;
        b = chroma;
    } else if (hue < 300.0) {
        r = second;
        b = chroma;
    } else {
        r = chroma;
        b = second;
    }
    return 0xFF000000U | channel(r + match) << 16 | channel(g + match) << 8 | channel(b + match);
}

HueSaturation hueSaturation(std::uint32_t argb) {
    const double r = double((argb >> 16) & 0xFF) / 255.0;
    const double g = double((argb >> 8) & 0xFF) / 255.0;
    const double b = double(argb & 0xFF) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;

    HueSaturation result;
    result.saturation = max == 0.0 ? 0.0 : delta / max;
    // A grey has no hue, and the divisions below would be by zero.
    if (delta == 0.0)
        return result;
    double hue = 0.0;
    // Negative when blue exceeds green, since fmod() keeps the sign; the wrap below mends that.
    if (max == r)
        hue = 60.0 * std::fmod((g - b) / delta, 6.0);
    else if (max == g)
        hue = 60.0 * ((b - r) / delta + 2.0);
    else
        hue = 60.0 * ((r - g) / delta + 4.0);
    if (hue < 0.0)
        hue += 360.0;
    result.hue = hue >= 360.0 ? hue - 360.0 : hue;
    return result;
}

// Brightness is dropped: 0xFF800000 lands where full red does, at the top of the rim.
QPointF thumbFor(std::uint32_t argb, QPointF centre, double radius) {
    const HueSaturation hs = hueSaturation(argb);
    const double theta = (hs.hue - 90.0) * std::numbers::pi / 180.0;
    return QPointF(centre.x() + hs.saturation * radius * std::cos(theta),
                   centre.y() + hs.saturation * radius * std::sin(theta));
}
} // namespace colorwheel

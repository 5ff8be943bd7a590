#pragma once
#include <cstdint>

// Colours of the Hold and Accumulate buttons. They outlive the screens (screens are replaced on
// every page change), so the home and chart screens share them here.
inline constexpr std::uint32_t kHoldIdleColor = 0x62FFFFFF; // white at 38 %
inline constexpr std::uint32_t kHoldFromHomeColor = 0xFFBC0101;
inline constexpr std::uint32_t kHoldFromChartColor = 0xFFE52B01;
inline constexpr std::uint32_t kAccumulateOffColor = 0xFFFFFFFF;
inline constexpr std::uint32_t kAccumulateOnColor = 0xFF189E00;

// Whichever screen switched hold on last decides the Hold colour.
inline std::uint32_t colorHoldBt = kHoldIdleColor;
inline std::uint32_t colorAccumulateBt = kAccumulateOffColor;

// Both back to their start values (tests).
inline void resetHomeColors() {
    colorHoldBt = kHoldIdleColor;
    colorAccumulateBt = kAccumulateOffColor;
}

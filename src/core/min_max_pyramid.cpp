/*
 * Keeps block summaries of a growing list of values so that the min and max of a long run need few
 * reads. A block that fills at one level is summed up into the next, and extent() climbs the same
 * levels from both ends of its run. The values stay with the caller, so each call must pass the
 * vector the levels were built from.
 */
#include "min_max_pyramid.h"

#include <algorithm>

namespace {
constexpr std::size_t kFan = std::size_t(MinMaxPyramid::kFanOut);
} // namespace

void MinMaxPyramid::appended(const std::vector<double>& values) {
    if (values.size() % kFan == 0)
        summarize(values, 1);
}

void MinMaxPyramid::rebuild(const std::vector<double>& values) {
    m_levels.clear();
    std::size_t blocks = values.size() / kFan;
    // Reserves every level up front: 300000 values give 4687, 73 and 1 blocks. Below 64 values no
    // level is made.
    for (std::size_t level = 1; blocks > 0; ++level, blocks /= kFan)
        m_levels.emplace_back().reserve(blocks);
    for (std::size_t end = kFan; end <= values.size(); end += kFan) {
        // Every full block in order, as appended() would have made them.
        const auto first = values.begin() + std::ptrdiff_t(end - kFan);
        const auto [low, high] = std::minmax_element(first, first + std::ptrdiff_t(kFan));
        m_levels[0].push_back({*low, *high});
        // Starts at level 2, because level 1 would read the last values of the whole vector
        // instead of this block.
        if (m_levels[0].size() % kFan == 0)
            summarize(values, 2);
    }
}

void MinMaxPyramid::summarize(const std::vector<double>& values, std::size_t level) {
    for (;; ++level) {
        if (m_levels.size() < level)
            m_levels.emplace_back();
        Block block;
        if (level == 1) {
            const auto first = values.end() - std::ptrdiff_t(kFan);
            const auto [low, high] = std::minmax_element(first, values.end());
            block = {*low, *high};
        } else {
            // Taken after emplace_back, which may move the level vectors and would leave an
            // earlier reference dangling.
            const std::vector<Block>& below = m_levels[level - 2];
            block = below[below.size() - kFan];
            for (std::size_t i = below.size() - kFan + 1; i < below.size(); ++i) {
                block.minValue = std::min(block.minValue, below[i].minValue);
                block.maxValue = std::max(block.maxValue, below[i].maxValue);
            }
        }
        m_levels[level - 1].push_back(block);
        // Goes on upwards only when this push filled a block here too.
        if (m_levels[level - 1].size() % kFan != 0)
            return;
    }
}

void MinMaxPyramid::shrinkToFit() {
    for (std::vector<Block>& level : m_levels)
        level.shrink_to_fit();
}

void MinMaxPyramid::extent(const std::vector<double>& values, qsizetype from, qsizetype to,
                           double& minValue, double& maxValue) const {
    // Both ends are read value by value up to the first and from the last full block, the
    // blocks between one level up, and so on.
    auto low = std::size_t(from);
    auto high = std::size_t(to);
    // Seeded from the first value, which is why the run must not be empty.
    minValue = maxValue = values[low];
    const auto take = [&](double lo, double hi) {
        minValue = std::min(minValue, lo);
        maxValue = std::max(maxValue, hi);
    };
    std::size_t level = 0;
    for (;;) {
        // Rounded up while innerHigh is rounded down, so only blocks wholly inside the run count.
        // For 10 to 200 that leaves blocks 1 and 2, with values 10 to 63 and 192 to 199 read
        // singly.
        const std::size_t innerLow = (low + kFan - 1) / kFan;
        const std::size_t innerHigh = high / kFan;
        const bool goUp = level < m_levels.size() && innerLow < innerHigh;
        // Without a step up, the first loop takes the whole rest and the second takes nothing.
        const std::size_t scanLow = goUp ? innerLow * kFan : high;
        const std::size_t scanHigh = goUp ? innerHigh * kFan : high;
        for (std::size_t i = low; i < scanLow; ++i)
            level == 0 ? take(values[i], values[i])
                       : take(m_levels[level - 1][i].minValue, m_levels[level - 1][i].maxValue);
        for (std::size_t i = scanHigh; i < high; ++i)
            level == 0 ? take(values[i], values[i])
                       : take(m_levels[level - 1][i].minValue, m_levels[level - 1][i].maxValue);
        if (!goUp)
            return;
        low = innerLow;
        high = innerHigh;
        ++level;
    }
}

qsizetype MinMaxPyramid::memoryBytes() const {
    // Counts capacity rather than size, so reserved but unused room is included.
    std::size_t bytes = m_levels.capacity() * sizeof(std::vector<Block>);
    for (const std::vector<Block>& level : m_levels)
        bytes += level.capacity() * sizeof(Block);
    return qsizetype(bytes);
}

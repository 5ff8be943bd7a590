#pragma once
#include <QtGlobal>
#include <vector>

// The smallest and largest of any run of values in a few steps, for a chart that zooms over
// millions of readings. Levels of blocks of kFanOut: level 1 holds the min and max of each full
// block of kFanOut values, level 2 of each kFanOut blocks of level 1, and so on. Only full blocks
// are kept, so appending stays O(1) (a block is summed up once when it fills) and a query reads
// single values only at the ends of its run.
class MinMaxPyramid {
public:
    static constexpr qsizetype kFanOut = 64;

    // `values` now holds one more value at its end (the same vector at every call).
    void appended(const std::vector<double>& values);
    // Makes the levels for all of `values` at once.
    void rebuild(const std::vector<double>& values);
    void clear() { m_levels.clear(); }
    void shrinkToFit();

    // The min and max of values[from, to); `from` < `to` <= values.size().
    void extent(const std::vector<double>& values, qsizetype from, qsizetype to, double& minValue,
                double& maxValue) const;

    [[nodiscard]] qsizetype memoryBytes() const;

private:
    struct Block {
        double minValue;
        double maxValue;
    };
    // The block just filled at `level` - 1 (0: the values) goes up to `level`.
    void summarize(const std::vector<double>& values, std::size_t level);

    std::vector<std::vector<Block>> m_levels; // m_levels[0] is level 1
};

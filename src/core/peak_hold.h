#pragma once
#include "reading_scale.h"

#include <optional>

// The peak hold of the tuning view: the latest reading and the highest one since the peak last
// restarted. The peak belongs to one scale: a reading on another scale (another range, a band
// change of automatic ranging, another model) restarts it, so the peak mark always sits on the
// bar that shows the latest reading.
class PeakHold {
public:
    void add(const ScaledReading& reading);
    // The peak starts again at the latest reading (empty before the first one).
    void restart();
    [[nodiscard]] const std::optional<ScaledReading>& latest() const { return m_latest; }
    [[nodiscard]] const std::optional<ScaledReading>& peak() const { return m_peak; }

private:
    std::optional<ScaledReading> m_latest;
    std::optional<ScaledReading> m_peak;
};

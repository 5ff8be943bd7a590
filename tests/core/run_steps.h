#pragma once
// The steps of a run for the tables of the stages between the readings and the outputs
// (interval_rows_test, triggered_rows_test): a reading at `ms` of `mw`, or news of the run.
#include <QtGlobal>

namespace run_steps {
struct Step {
    enum Kind { Read, Note, Lost, End } kind = Read;
    qint64 ms = 0;
    double mw = 0.0;
};
inline Step at(qint64 ms, double mw) {
    return {Step::Read, ms, mw};
}
inline constexpr Step kNote{Step::Note};
inline constexpr Step kLost{Step::Lost};
inline constexpr Step kEnd{Step::End};
} // namespace run_steps

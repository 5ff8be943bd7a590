#pragma once
#include <QtGlobal>
#include <vector>

// 4096 readings of about 1 W with noise, as a steady beam gives (a power of two, so a benchmark
// walks them with a mask).
inline std::vector<double> noisyReadings() {
    std::vector<double> values(4096);
    quint32 seed = 1;
    for (double& v : values) {
        seed = seed * 1664525u + 1013904223u;
        v = 1000.0 + double(seed >> 8) / double(1u << 24);
    }
    return values;
}

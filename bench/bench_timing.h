// The timing the benchmarks share: a call's wall time, the median of samples, and pairs of
// measurements interleaved so that a change in the machine's load falls on both sides alike.
// Header only; each bench_*.cpp keeps its own yardstick and what it prints.
#pragma once

#include <algorithm>  // Required for: std::sort
#include <chrono>     // Required for: steady_clock
#include <vector>     // Required for: std::vector

namespace bench {

template <class F>
double WallMilliseconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each side's times, and first / second of every pair.
struct PairSamples {
    std::vector<double> first, second, ratio;
};

// `rounds` pairs of one timing of each side. The two of a pair run next to each other, and their
// order alternates from pair to pair, so neither side always runs after the other (and in the
// caches it leaves).
template <class First, class Second>
PairSamples Interleaved(int rounds, First&& timeFirst, Second&& timeSecond) {
    PairSamples s;
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0;
        if (round % 2 == 0) {
            a = timeFirst();
            b = timeSecond();
        } else {
            b = timeSecond();
            a = timeFirst();
        }
        s.first.push_back(a);
        s.second.push_back(b);
        s.ratio.push_back(a / b);
    }
    return s;
}

}  // namespace bench

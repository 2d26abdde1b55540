/*
 * Makes repeatable test inputs and measures rendered outputs. Ranges run from begin up to but not
 * including end, and the caller must keep end within the vector, as no index is checked.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace halyard::test
{
// A ratio of 0 gives minus infinity, so digital silence passes an upper limit such as -120 dB.
inline double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

inline float sine (double frequency, double rate, std::size_t n, double amplitude = 1.0)
{
    return static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * frequency * static_cast<double> (n) / rate));
}

// An empty range divides 0 by 0 and gives NaN.
inline double rms (const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (end - begin));
}

inline double peakAbs (const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    double peak = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        peak = std::max (peak, static_cast<double> (std::abs (x[i])));
    return peak;
}

inline std::size_t indexOfPeak (const std::vector<float>& x)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

// The faintest sample counts, as the test is against exact zero; an all-zero vector gives its
// size, not a valid index.
inline std::size_t firstNonZero (const std::vector<float>& x)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return i;
    return x.size();
}

inline std::vector<float> noise (std::size_t length, unsigned seed, float amplitude = 0.5f)
{
    // Seeded afresh on each call, so equal arguments give twin machines identical input.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    std::vector<float> x (length);
    for (auto& v : x)
        v = uniform (generator);
    return x;
}
} // namespace halyard::test

#pragma once

#include "machine/DoublePair.h"

#include <array>
#include <cmath>

namespace halyard
{
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Transposed direct form II section, double precision throughout. Sample is double for one channel,
// or DoublePair for two channels through the same section.
template <typename Sample>
struct BiquadSection : BiquadCoefficients
{
    Sample s1 {}, s2 {};

    Sample process (Sample x) noexcept
    {
        const Sample y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = Sample {}; }
    bool isFinite() const noexcept { return allFinite (s1) && allFinite (s2); }
};

// Three sections in series: the sixth-order low-passes around the 24 kHz program rate.
template <typename Sample>
struct BiquadCascadeOf
{
    std::array<BiquadSection<Sample>, 3> sections;

    Sample process (Sample x) noexcept
    {
        for (auto& section : sections)
            x = section.process (x);
        return x;
    }

    void reset() noexcept
    {
        for (auto& section : sections)
            section.reset();
    }

    bool isFinite() const noexcept
    {
        for (const auto& section : sections)
            if (! section.isFinite())
                return false;
        return true;
    }
};

using BiquadCascade = BiquadCascadeOf<double>;
using StereoBiquadCascade = BiquadCascadeOf<DoublePair>;

// Band-limits the 48 kHz input before every second sample is kept.
BiquadCascade makeInputCascade() noexcept;

// Smooths the zero-stuffed program output back at 48 kHz.
BiquadCascade makeOutputCascade() noexcept;

// The same sections for a left and a right channel side by side.
StereoBiquadCascade forBothChannels (const BiquadCascade& cascade) noexcept;
} // namespace halyard

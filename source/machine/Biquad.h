#pragma once

#include "machine/DoublePair.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace halyard
{
// Transposed direct form II section, double precision throughout. Sample is double for one channel,
// or DoublePair for two channels through the same section; the coefficients are held in the same type,
// so that two channels multiply without spreading each coefficient first.
template <typename Sample>
struct BiquadSection
{
    Sample b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    Sample s1 {}, s2 {};

    // The terms that do not wait for this output are summed first, so that from one output to the
    // next the section waits on one product and two sums (or two fused multiply-adds) alone.
    Sample process (Sample x) noexcept
    {
        const Sample y = b0 * x + s1;
        s1 = (b1 * x + s2) - a1 * y;
        s2 = b2 * x - a2 * y;
        return y;
    }

    // The same for a zero input, as between two zero-stuffed samples.
    Sample processZero() noexcept
    {
        const Sample y = s1;
        s1 = s2 - a1 * y;
        s2 = -(a2 * y);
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

    Sample processZero() noexcept
    {
        Sample x = sections[0].processZero();
        for (std::size_t k = 1; k < sections.size(); ++k)
            x = sections[k].process (x);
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

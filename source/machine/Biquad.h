#pragma once

#include <array>
#include <cmath>

namespace halyard
{
// Transposed direct form II section, double precision throughout.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1 = 0.0, s2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0; }
    bool isFinite() const noexcept { return std::isfinite (s1) && std::isfinite (s2); }
};

// Three sections in series: the sixth-order low-passes around the 24 kHz program rate.
struct BiquadCascade
{
    std::array<Biquad, 3> sections;

    double process (double x) noexcept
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

// Band-limits the 48 kHz input before every second sample is kept.
BiquadCascade makeInputCascade() noexcept;

// Smooths the zero-stuffed program output back at 48 kHz.
BiquadCascade makeOutputCascade() noexcept;
} // namespace halyard

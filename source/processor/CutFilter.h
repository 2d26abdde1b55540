#pragma once

#include "machine/DoublePair.h"

#include <cmath>
#include <cstddef>

namespace halyard
{
// Two-pole state-variable filter (Butterworth, 12 dB per octave) that glides in log frequency
// and fades in and out over 20 ms when switched, so moving or switching it never clicks.
class CutFilter
{
public:
    explicit CutFilter (bool highPass) : isHighPass (highPass) {}

    void init (double sampleRate) noexcept;
    void reset() noexcept;
    void set (double frequency, bool on) noexcept;
    // Filters both channels in place; stops where the filter has faded out after switching off.
    void process (float* left, float* right, int numSamples) noexcept;

    bool isRunning() const noexcept { return enabled || fade != 0.0; }
    // Switched on, faded in and at its target frequency: nothing changes from sample to sample.
    bool isSettled() const noexcept { return enabled && fade == 1.0 && frequency == targetFrequency && ! isGliding(); }
    double currentFrequency() const noexcept { return frequency; }

    // The integrators of both channels and the coefficients: all that a settled filter changes or
    // reads, for a caller that runs it inside a loop of its own, the core copied into a local.
    struct Core
    {
        static constexpr double damping = 1.41421356237;

        DoublePair s1 {}, s2 {};
        double a1 = 0.0, a2 = 0.0, a3 = 0.0;

        // One sample of both channels; `wet` fades from the input (0) to the filtered signal (1).
        template <bool highPass>
        DoublePair filter (DoublePair x, double wet) noexcept
        {
            const auto r = x - s2;
            const auto p = a1 * s1 + a2 * r;
            const auto q = s2 + a2 * s1 + a3 * r;
            s1 = 2.0 * p - s1;
            s2 = 2.0 * q - s2;
            const auto filtered = highPass ? x - damping * p - q : q;
            if (wet == 1.0)
                return filtered;
            return x + (filtered - x) * wet;
        }
    };

    Core& settledCore() noexcept { return core; }

private:
    bool isGliding() const noexcept { return std::abs (targetLogFrequency - logFrequency) > 1e-6; }

    void processChanging (float& left, float& right) noexcept;
    template <bool highPass>
    void processSettled (float* left, float* right, int numSamples) noexcept;
    template <bool highPass>
    void filter (float& left, float& right, double wet) noexcept;
    void computeCoefficients() noexcept;

    const bool isHighPass;
    bool enabled = false;
    Core core;
    double sampleRate = 48000.0;
    double frequency = 1000.0;
    double targetFrequency = 1000.0;
    double targetLogFrequency = std::log (1000.0);
    double logFrequency = std::log (1000.0);
    double glide = 0.0;
    double fade = 0.0;
    double fadeStep = 0.0;
};
} // namespace halyard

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
        // The integrators' update s1 = 2p - s1, s2 = 2q - s2, with p = a1 s1 + a2 r and
        // q = s2 + a2 s1 + a3 r, multiplied out, so that each new state is one product and one sum
        // away from r = x - s2: sample to sample, the filter waits on that chain alone.
        double s1Keep = 0.0, twoA2 = 0.0, twoA3 = 0.0;
        // The high-pass output x - k p - q multiplied out: a1 r - (a1 (k + g)) s1.
        double highPassS1 = 0.0;

        void setCoefficients (double g) noexcept
        {
            a1 = 1.0 / (1.0 + g * (g + damping));
            a2 = g * a1;
            a3 = g * a2;
            s1Keep = 2.0 * a1 - 1.0;
            twoA2 = 2.0 * a2;
            twoA3 = 2.0 * a3;
            highPassS1 = a1 * (damping + g);
        }

        // One sample of both channels; `wet` fades from the input (0) to the filtered signal (1).
        template <bool highPass>
        DoublePair filter (DoublePair x, double wet) noexcept
        {
            const auto r = x - s2;
            const auto filtered = highPass ? a1 * r - highPassS1 * s1 : s2 + a2 * s1 + a3 * r;
            const auto nextS1 = s1Keep * s1 + twoA2 * r;
            s2 = (twoA2 * s1 + s2) + twoA3 * r;
            s1 = nextS1;
            if (wet == 1.0)
                return filtered;
            return x + (filtered - x) * wet;
        }
    };

    Core& settledCore() noexcept { return core; }

private:
    bool isGliding() const noexcept { return std::abs (targetLogFrequency - logFrequency) > 1e-6; }

    void processSample (float& left, float& right) noexcept;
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

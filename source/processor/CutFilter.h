#pragma once

#include <array>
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
    void process (float& left, float& right) noexcept;

    bool isRunning() const noexcept { return enabled || fade != 0.0; }
    double currentFrequency() const noexcept { return frequency; }

private:
    void computeCoefficients() noexcept;

    const bool isHighPass;
    bool enabled = false;
    std::array<double, 2> s1 {}, s2 {}; // integrator states, left and right
    double sampleRate = 48000.0;
    double frequency = 1000.0;
    double targetFrequency = 1000.0;
    double targetLogFrequency = std::log (1000.0);
    double logFrequency = std::log (1000.0);
    double glide = 0.0;
    double fade = 0.0;
    double fadeStep = 0.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
};
} // namespace halyard

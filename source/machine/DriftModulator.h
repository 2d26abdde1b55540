#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace halyard
{
// A slow random drift in ticks: straight segments to random targets between 0 and 260 ticks, each lasting
// 0.2 to 0.8 s and never faster than 700 ticks per second, followed through a one-pole smoother with a
// time constant of 3840 ticks.
class DriftModulator
{
public:
    void restart (uint64_t seed, int32_t ticksBeforeFirstSegment) noexcept;
    void advance() noexcept;
    double position() const noexcept { return smoothed; }

private:
    void startSegment() noexcept;
    uint64_t nextRandom() noexcept;

    uint64_t randomState = 0;
    double raw = 0.0;
    double slope = 0.0;
    double smoothed = 0.0;
    int32_t countdown = 0;
};

// The machine's four drift modulators, one per chorus tap. They run in every program tick, whatever the
// program, so the chorus starts with its taps in motion.
class DriftModulators
{
public:
    static constexpr std::size_t count = 4;

    void restart() noexcept;
    void advance() noexcept
    {
        for (auto& modulator : modulators)
            modulator.advance();
    }
    double position (std::size_t index) const noexcept { return modulators[index].position(); }

private:
    std::array<DriftModulator, count> modulators;
};
} // namespace halyard

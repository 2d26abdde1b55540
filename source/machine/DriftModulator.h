#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace halyard
{
// The machine's four drift modulators, one per chorus tap. Each is a slow random drift in ticks:
// straight segments to random targets between 0 and 260 ticks, each lasting 0.2 to 0.8 s and never
// faster than 700 ticks per second, followed through a one-pole smoother with a time constant of
// 3840 ticks. They run in every program tick, whatever the program, so the chorus starts with its
// taps in motion. Their states sit side by side, so that one tick moves all four as vectors.
class DriftModulators
{
public:
    static constexpr std::size_t count = 4;

    void restart() noexcept;
    void advance() noexcept;
    double position (std::size_t index) const noexcept { return smoothed[index]; }

private:
    void startSegment (std::size_t index) noexcept;
    uint64_t nextRandom (std::size_t index) noexcept;

    std::array<uint64_t, count> randomStates {};
    std::array<double, count> raw {}, slope {}, smoothed {};
    std::array<int32_t, count> countdowns {};
};
} // namespace halyard

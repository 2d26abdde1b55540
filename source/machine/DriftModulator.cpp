/*
 * Moves each tap's drift along straight segments towards random targets and smooths the corners.
 * Every tick counts down the segments, draws new ones where needed, then advances the raw and
 * smoothed values. The seeds are fixed, so each restart repeats the same movement.
 */
#include "machine/DriftModulator.h"

#include "machine/Rates.h"

#include <algorithm>
#include <cmath>

namespace halyard
{
namespace
{
    constexpr double shortestSegmentSeconds = 0.2;
    constexpr double longestSegmentSeconds = 0.8;
    constexpr double widestDrift = 260.0;         // ticks
    constexpr double fastestDrift = 700.0;        // ticks per second
    // One-pole smoothing with a time constant of 3840 ticks.
    const double smoothing = 1.0 - std::exp (-1.0 / 3840.0);

    // The first four 64-bit words of the hexadecimal fraction of pi.
    constexpr std::array<uint64_t, DriftModulators::count> seeds { 2611923443488327891ull, 1376283091369227076ull,
                                                                    11820040416388919760ull, 589684135938649225ull };
    // Until its count runs out, a modulator stays at zero; the different counts stagger the
    // starts.
    constexpr std::array<int32_t, DriftModulators::count> ticksBeforeFirstSegment { 4800, 14400, 1200, 8400 };

    double unitInterval (uint64_t value) noexcept
    {
        // Keeps the top 53 bits, which a double holds exactly, giving a value from 0 up to but
        // excluding 1.
        return static_cast<double> (value >> 11) * 0x1p-53;
    }
} // namespace

void DriftModulators::restart() noexcept
{
    randomStates = seeds;
    raw = slope = smoothed = {};
    countdowns = ticksBeforeFirstSegment;
}

void DriftModulators::advance() noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        if (--countdowns[i] < 1)
            startSegment (i);
    for (std::size_t i = 0; i < count; ++i)
    {
        raw[i] += slope[i];
        smoothed[i] += (raw[i] - smoothed[i]) * smoothing;
    }
}

void DriftModulators::startSegment (std::size_t index) noexcept
{
    const uint64_t targetDraw = nextRandom (index);
    const uint64_t durationDraw = nextRandom (index);
    const double span = longestSegmentSeconds - shortestSegmentSeconds;
    const auto duration = static_cast<int32_t> ((unitInterval (durationDraw) * span + shortestSegmentSeconds) * programRate);
    const double delta = unitInterval (targetDraw) * widestDrift - raw[index];
    const auto slowest = static_cast<int32_t> (std::abs (delta) / fastestDrift * programRate);
    // A long move is stretched to respect the speed limit: 260 ticks need about 0.37 s even if 0.2
    // s was drawn. The drawn minimum also keeps the divisor above zero.
    countdowns[index] = std::max (duration, slowest);
    slope[index] = delta / countdowns[index];
}

uint64_t DriftModulators::nextRandom (std::size_t index) noexcept
{
    auto& state = randomStates[index];
    // A xorshift step; a state of zero would stay zero, so the seeds must not be zero.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}
} // namespace halyard

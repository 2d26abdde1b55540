#include "machine/DriftModulator.h"

#include <algorithm>
#include <cmath>

namespace halyard
{
namespace
{
    constexpr double programRate = 24000.0;
    constexpr double shortestSegmentSeconds = 0.2;
    constexpr double longestSegmentSeconds = 0.8;
    constexpr double widestDrift = 260.0;         // ticks
    constexpr double fastestDrift = 700.0;        // ticks per second
    const double smoothing = 1.0 - std::exp (-1.0 / 3840.0);

    // The first four 64-bit words of the hexadecimal fraction of pi.
    constexpr std::array<uint64_t, DriftModulators::count> seeds { 2611923443488327891ull, 1376283091369227076ull,
                                                                    11820040416388919760ull, 589684135938649225ull };
    constexpr std::array<int32_t, DriftModulators::count> ticksBeforeFirstSegment { 4800, 14400, 1200, 8400 };

    double unitInterval (uint64_t value) noexcept
    {
        return static_cast<double> (value >> 11) * 0x1p-53;
    }
} // namespace

void DriftModulator::restart (uint64_t seed, int32_t ticksBeforeFirst) noexcept
{
    randomState = seed;
    raw = slope = smoothed = 0.0;
    countdown = ticksBeforeFirst;
}

void DriftModulator::advance() noexcept
{
    if (--countdown < 1)
        startSegment();
    raw += slope;
    smoothed += (raw - smoothed) * smoothing;
}

void DriftModulator::startSegment() noexcept
{
    const uint64_t targetDraw = nextRandom();
    const uint64_t durationDraw = nextRandom();
    const double span = longestSegmentSeconds - shortestSegmentSeconds;
    const auto duration = static_cast<int32_t> ((unitInterval (durationDraw) * span + shortestSegmentSeconds) * programRate);
    const double delta = unitInterval (targetDraw) * widestDrift - raw;
    const auto slowest = static_cast<int32_t> (std::abs (delta) / fastestDrift * programRate);
    countdown = std::max (duration, slowest);
    slope = delta / countdown;
}

uint64_t DriftModulator::nextRandom() noexcept
{
    randomState ^= randomState << 13;
    randomState ^= randomState >> 7;
    randomState ^= randomState << 17;
    return randomState;
}

void DriftModulators::restart() noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        modulators[i].restart (seeds[i], ticksBeforeFirstSegment[i]);
}
} // namespace halyard

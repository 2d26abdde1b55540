/*
 * Sweeps three tap offsets back and forth between 0 and the excursion, one step per call of
 * advance. A countdown decides when new rates are drawn from the one xorshift generator; then each
 * position moves by its rate and reflects at the limits. reset has to run before the first
 * advance, because it seeds that generator.
 */
#include "machine/ReverbModulation.h"

#include "machine/Rates.h"

#include <algorithm>
#include <cmath>

namespace halyard
{
namespace
{
    constexpr uint32_t randomSeed = 250;
    constexpr std::array<double, 3> rateSpread { 0.25, 0.21, 0.13 };
    constexpr std::array<double, 3> meanRate { 0.392, 0.284, 0.283 };
} // namespace

void ReverbModulation::reset() noexcept
{
    positions = {};
    rising = { true, true, true };
    rates = {};
    randomState = randomSeed;
    countdown = 0;
}

inline void ReverbModulation::moveTriangle (int k) noexcept
{
    auto& p = positions[(size_t) k];
    auto isRising = rising[(size_t) k];
    p += isRising ? rates[(size_t) k] : -rates[(size_t) k];
    if (p >= shape.excursionTicks)
    {
        // Folds the overshoot back inside: with an excursion of 60 ticks, 60.002 becomes 59.998.
        p = 2.0 * shape.excursionTicks - p;
        rising[(size_t) k] = ! isRising;
    }
    else if (p <= 0.0)
    {
        p = -p;
        // A negative rate near 0 also ends up here; after the flip it carries the position
        // upwards.
        rising[(size_t) k] = ! isRising;
    }
}

std::array<double, 3> ReverbModulation::advance() noexcept
{
    // After reset the first call draws at once. A period of 10 ms is 240 ticks, so the countdown
    // restarts at 239 and the next draw comes 240 calls later.
    if (--countdown < 0)
    {
        drawRates();
        countdown = std::max (1, static_cast<int32_t> (std::lround (shape.updatePeriodMs * programTicksPerMs))) - 1;
    }

    std::array<double, 3> offsets {};
    for (int k = 0; k < 3; ++k)
    {
        moveTriangle (k);
        offsets[(size_t) k] = positions[(size_t) k];
    }
    return offsets;
}

// Each rate is the sum of four uniform draws: close to normal around its mean, scaled so that its spread
// does not depend on the update period.
void ReverbModulation::drawRates() noexcept
{
    // Four uniform draws have a summed variance of 4/12, which sqrt(3) brings to 1; rateSpread is
    // thus the standard deviation at a 50 ms period, in hundredths of a tick per tick.
    const double periodScale = std::sqrt (50.0 / shape.updatePeriodMs) * std::sqrt (3.0);
    for (size_t k = 0; k < 3; ++k)
    {
        double sum = 0.0;
        for (int draw = 0; draw < 4; ++draw)
            sum += nextUniform();
        rates[k] = (periodScale * rateSpread[k] * (sum - 2.0) + meanRate[k]) * 0.01;
    }
}

double ReverbModulation::nextUniform() noexcept
{
    // Xorshift maps 0 to 0, so the seed must not be zero.
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    // The top 24 bits give a value from 0 up to, but not including, 1.
    return static_cast<double> (randomState >> 8) * 0x1p-24;
}
} // namespace halyard

/*
 * Delays a signal by whole samples read from a ring, and blends linearly from the old tap to the
 * new one when the delay changes. setDelaySeconds only moves the target; processing starts the
 * fade, and a target set during a fade waits until that fade ends. prepare comes first, since it
 * sizes the ring.
 */
#include "processor/PreDelay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halyard
{
void PreDelay::prepare (double rate)
{
    sampleRate = rate;
    maxDelay = static_cast<int> (std::ceil (2.0 * rate));
    ring.allocate (maxDelay + 4);
    fadeLength = std::max (1, static_cast<int> (std::lround (0.03 * rate)));
    // NaN equals nothing, so the next setDelaySeconds works out the target at the new rate even
    // for an unchanged delay.
    requestedSeconds = std::numeric_limits<double>::quiet_NaN();
}

void PreDelay::reset() noexcept
{
    ring.clear();
    current = next = target;
    fadeCounter = 0;
}

void PreDelay::setDelaySeconds (double seconds) noexcept
{
    // Set again every block, mostly to the delay it already has.
    if (seconds == requestedSeconds)
        return;
    requestedSeconds = seconds;
    const auto samples = seconds > 0.0 ? std::min (seconds * sampleRate, static_cast<double> (maxDelay)) : 0.0;
    target = static_cast<int> (std::lround (samples));
}

float PreDelay::process (float x) noexcept
{
    if (fadeCounter == 0 && target == current)
        return ring.exchange (x, current);

    if (fadeCounter == 0)
    {
        next = target;
        fadeCounter = 1;
    }
    const auto weight = static_cast<float> (fadeCounter) / static_cast<float> (fadeLength);
    const auto from = ring.exchange (x, current);
    const auto result = from + weight * (ring.back (next) - from);
    // The last faded sample has weight 1, so taking over the new tap here makes no step.
    if (++fadeCounter > fadeLength)
    {
        current = next;
        fadeCounter = 0;
    }
    return result;
}

// In place. While no new delay is due the tap stays put for the whole block.
void PreDelay::process (float* samples, int numSamples) noexcept
{
    if (fadeCounter != 0 || target != current)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = process (samples[i]);
        return;
    }
    ring.delay (samples, numSamples, current);
}
} // namespace halyard

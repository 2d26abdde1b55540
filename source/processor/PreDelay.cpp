#include "processor/PreDelay.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace halyard
{
void PreDelay::prepare (double rate)
{
    sampleRate = rate;
    maxDelay = static_cast<int> (std::ceil (2.0 * rate));
    const auto capacity = std::bit_ceil (static_cast<unsigned> (maxDelay + 4));
    buffer.assign (capacity, 0.0f);
    mask = static_cast<int> (capacity) - 1;
    fadeLength = std::max (1, static_cast<int> (std::lround (0.03 * rate)));
}

void PreDelay::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    current = next = target;
    fadeCounter = 0;
}

void PreDelay::setDelaySeconds (double seconds) noexcept
{
    const auto samples = seconds > 0.0 ? std::min (seconds * sampleRate, static_cast<double> (maxDelay)) : 0.0;
    target = static_cast<int> (std::lround (samples));
}

float PreDelay::process (float x) noexcept
{
    buffer[static_cast<size_t> (writeIndex)] = x;
    float result;

    if (fadeCounter == 0 && target == current)
    {
        result = delayed (current);
    }
    else
    {
        if (fadeCounter == 0)
        {
            next = target;
            fadeCounter = 1;
        }
        const auto weight = static_cast<float> (fadeCounter) / static_cast<float> (fadeLength);
        const auto from = delayed (current);
        result = from + weight * (delayed (next) - from);
        if (++fadeCounter > fadeLength)
        {
            current = next;
            fadeCounter = 0;
        }
    }

    writeIndex = (writeIndex + 1) & mask;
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

    for (int i = 0; i < numSamples; ++i)
    {
        buffer[static_cast<size_t> (writeIndex)] = samples[i];
        samples[i] = delayed (current);
        writeIndex = (writeIndex + 1) & mask;
    }
}
} // namespace halyard

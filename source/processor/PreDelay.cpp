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

// In place. While no new delay is due the tap stays put for the whole block: the block goes into
// the ring and the tap is read back, in pieces short enough that writing one never overwrites what
// the tap still has to read.
void PreDelay::process (float* samples, int numSamples) noexcept
{
    if (fadeCounter != 0 || target != current)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = process (samples[i]);
        return;
    }

    const auto pieceLength = mask + 1 - maxDelay;
    for (int start = 0; start < numSamples; start += pieceLength)
    {
        const auto length = std::min (pieceLength, numSamples - start);
        const auto tapStart = (writeIndex - current) & mask;
        copyIntoRing (samples + start, length);
        if (current != 0)
            copyFromRing (tapStart, samples + start, length);
    }
}

void PreDelay::copyIntoRing (const float* source, int length) noexcept
{
    const auto first = std::min (length, mask + 1 - writeIndex);
    std::copy_n (source, first, buffer.begin() + writeIndex);
    std::copy_n (source + first, length - first, buffer.begin());
    writeIndex = (writeIndex + length) & mask;
}

void PreDelay::copyFromRing (int start, float* destination, int length) const noexcept
{
    const auto first = std::min (length, mask + 1 - start);
    std::copy_n (buffer.begin() + start, first, destination);
    std::copy_n (buffer.begin(), length - first, destination + first);
}
} // namespace halyard

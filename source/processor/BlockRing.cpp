/*
 * Delays audio blocks in place through a circular buffer whose power-of-two length lets a mask
 * wrap the indices. Allocation comes first; each write then moves the shared write position and
 * updates the count of trailing zeros, which reaches the capacity once the whole ring is silent.
 */
#include "processor/BlockRing.h"

#include <algorithm>
#include <bit>

namespace halyard
{
void BlockRing::allocate (int minimumLength)
{
    // A minimum of 1000 gives 1024 and mask 1023.
    const auto capacity = std::bit_ceil (static_cast<unsigned> (std::max (minimumLength, 1)));
    buffer.assign (capacity, 0.0f);
    mask = static_cast<int> (capacity) - 1;
    writeIndex = 0;
    silentWrites = mask + 1;
}

void BlockRing::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    silentWrites = mask + 1;
}

// The block goes in and comes back out in pieces short enough that writing one never overwrites
// what is still to be read.
void BlockRing::delay (float* samples, int numSamples, int delay) noexcept
{
    // The delay must stay below the capacity, or the loop would not advance. With capacity 8 and
    // delay 3, writing 5 leaves the 3 older samples intact.
    const auto pieceLength = mask + 1 - delay;
    for (int start = 0; start < numSamples; start += pieceLength)
    {
        const auto length = std::min (pieceLength, numSamples - start);
        // Taken before write() moves the index.
        const auto readStart = (writeIndex - delay) & mask;
        write (samples + start, length);
        if (delay != 0)
            read (readStart, samples + start, length);
    }
}

void BlockRing::write (const float* source, int length) noexcept
{
    const auto first = std::min (length, mask + 1 - writeIndex);
    std::copy_n (source, first, buffer.begin() + writeIndex);
    std::copy_n (source + first, length - first, buffer.begin());
    writeIndex = (writeIndex + length) & mask;

    auto zeros = 0;
    while (zeros < length && source[length - 1 - zeros] == 0.0f)
        ++zeros;
    // A nonzero sample restarts the count at the zeros after it.
    silentWrites = zeros == length ? std::min (silentWrites + length, mask + 1) : zeros;
}

void BlockRing::read (int start, float* destination, int length) const noexcept
{
    const auto first = std::min (length, mask + 1 - start);
    std::copy_n (buffer.begin() + start, first, destination);
    std::copy_n (buffer.begin(), length - first, destination + first);
}
} // namespace halyard

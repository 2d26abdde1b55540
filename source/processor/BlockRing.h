#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace halyard
{
// A power-of-two ring of samples: written one at a time or a block at a time, and read back at a
// distance behind the newest sample.
class BlockRing
{
public:
    // Room for at least `minimumLength` samples; cleared.
    void allocate (int minimumLength);
    void clear() noexcept;

    // Writes x, then returns the sample written `distance` writes before it (x itself at 0).
    float exchange (float x, int distance) noexcept
    {
        buffer[static_cast<std::size_t> (writeIndex)] = x;
        writeIndex = (writeIndex + 1) & mask;
        silentWrites = x == 0.0f ? std::min (silentWrites + 1, mask + 1) : 0;
        return back (distance);
    }

    // Every sample in the ring is zero: writing more zeros would change nothing that can be read.
    bool holdsOnlySilence() const noexcept { return silentWrites > mask; }

    // The sample written `distance` writes before the newest one.
    float back (int distance) const noexcept { return buffer[static_cast<std::size_t> ((writeIndex - 1 - distance) & mask)]; }

    // In place: writes the block, replacing each sample with the one written `delay` writes before it.
    // The delay must stay below the capacity.
    void delay (float* samples, int numSamples, int delay) noexcept;

private:
    void write (const float* source, int length) noexcept;
    void read (int start, float* destination, int length) const noexcept;

    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;
    int silentWrites = 0; // the zeros written last, up to the capacity
};
} // namespace halyard

#pragma once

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
        return back (distance);
    }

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
};
} // namespace halyard

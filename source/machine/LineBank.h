#pragma once

#include "machine/DelayLine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard
{
// Delay lines that all take one value in every program tick, side by side in one buffer with one write
// position for all of them. Line k holds the smallest power of two of ticks not below lengths[k]; delay
// d of a line reads x[n - d], x[n] being the value the line receives in the current tick, so a delay of
// 0 reads this tick's value once it is written. Each tick starts with `advance`.
template <auto lengths>
class LineBank
{
public:
    static constexpr std::size_t lineCount = lengths.size();

    void prepare()
    {
        samples.assign (layout.size, 0.0f);
        position = 0;
    }

    void clear (bool resetPosition) noexcept
    {
        std::fill (samples.begin(), samples.end(), 0.0f);
        if (resetPosition)
            position = 0;
    }

    void advance() noexcept { ++position; }

    void write (std::size_t line, float x) noexcept { samples[layout.start[line] + (position & layout.mask[line])] = x; }

    float read (std::size_t line, int delay) const noexcept
    {
        return samples[layout.start[line] + ((position - static_cast<uint32_t> (delay)) & layout.mask[line])];
    }

    float readFractional (std::size_t line, SplitDelay delay) const noexcept
    {
        return interpolatedTap (delay, [this, line] (int whole) { return read (line, whole); });
    }

    // One line of the bank, read like a DelayLine after this tick's push.
    struct Line
    {
        const LineBank& bank;
        std::size_t index;

        float read (int delay) const noexcept { return bank.read (index, delay); }
    };

    Line line (std::size_t index) const noexcept { return { *this, index }; }

    static constexpr int capacity (std::size_t line) noexcept { return static_cast<int> (layout.mask[line] + 1); }

private:
    struct Layout
    {
        std::array<uint32_t, lineCount> mask {};
        std::array<std::size_t, lineCount> start {};
        std::size_t size = 0;
    };

    static constexpr Layout layoutOf() noexcept
    {
        Layout l;
        for (std::size_t k = 0; k < lineCount; ++k)
        {
            const auto capacity = std::bit_ceil (static_cast<uint32_t> (std::max (lengths[k], 1)));
            l.mask[k] = capacity - 1;
            l.start[k] = l.size;
            l.size += capacity;
        }
        return l;
    }

    static constexpr Layout layout = layoutOf();

    std::vector<float> samples;
    uint32_t position = 0; // runs on through every power of two; each line masks it with its own length
};
} // namespace halyard

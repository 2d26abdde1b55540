/*
 * Sizes and clears the ring buffer, whose power-of-two length lets an index wrap with a single
 * AND.
 */
#include "machine/DelayLine.h"

#include <algorithm>
#include <bit>

namespace halyard
{
void DelayLine::prepare (int minimumLength)
{
    // 3000 gives 4096 cells and mask 4095; zero or less gives one cell.
    const auto size = std::bit_ceil (static_cast<uint32_t> (std::max (minimumLength, 1)));
    buffer.assign (size, 0.0f);
    mask = size - 1;
    writeIndex = 0;
}

void DelayLine::clear (bool resetPosition) noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    if (resetPosition)
        writeIndex = 0;
}
} // namespace halyard

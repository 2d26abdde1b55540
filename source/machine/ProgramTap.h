#pragma once

#include "machine/DelayLine.h"
#include "machine/LeverSlot.h"

namespace halyard
{
// Reads `line` at the slot's current value plus `offset` and, while the slot crossfades, blends towards
// the tap at its next value. Line: a DelayLine after this tick's push, or one line of a LineBank.
template <typename Line>
float readSlotTap (const Line& line, const LeverSlot& slot, int offset) noexcept
{
    const float tap = line.read (slot.current + offset);
    if (! slot.isCrossfading())
        return tap;
    return tap + (line.read (slot.next + offset) - tap) * slot.fraction();
}

// The same for a fractional offset, read with linear interpolation.
inline float readSlotTapFractional (const DelayLine& line, const LeverSlot& slot, double offset) noexcept
{
    const float tap = line.readFractional (slot.current + offset);
    if (! slot.isCrossfading())
        return tap;
    return tap + (line.readFractional (slot.next + offset) - tap) * slot.fraction();
}
} // namespace halyard

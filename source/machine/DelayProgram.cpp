/*
 * Pushes the input into the program line, reads one tap per side at predelay plus side delay, and
 * blends both towards their mean.
 */
#include "machine/DelayProgram.h"

#include <algorithm>

namespace halyard
{
int32_t DelayProgram::stepTicks (int32_t step) noexcept
{
    // Multiplied before the integer division to keep precision: step 1 gives 121 ticks, step 31
    // gives 3781.
    return std::clamp (step, 0, 63) * 3781 / 31;
}

namespace
{
    float readSideTap (const DelayLine& line, const LeverSlot& predelay, const LeverSlot& side) noexcept
    {
        float tap = line.read (predelay.current + side.current);
        if (predelay.isCrossfading())
            tap = tap + (line.read (predelay.next + side.current) - tap) * predelay.fraction();
        // predelay.current is enough here, because ChangeScheduler never lets a predelay and a
        // side crossfade overlap.
        if (side.isCrossfading())
            tap = tap + (line.read (predelay.current + side.next) - tap) * side.fraction();
        return tap;
    }
} // namespace

StereoSample DelayProgram::process (float in, DelayLine& programLine, const LeverSlot& predelay,
                                    const LeverSlot& left, const LeverSlot& right, float frontBlend) noexcept
{
    programLine.push (in);
    float l = readSideTap (programLine, predelay, left);
    float q = readSideTap (programLine, predelay, right);
    if (frontBlend < 1.0f)
    {
        const float mean = (l + q) * 0.5f;
        l = mean + (l - mean) * frontBlend;
        q = mean + (q - mean) * frontBlend;
    }
    return { l, q };
}
} // namespace halyard

#pragma once

#include "machine/DelayLine.h"
#include "machine/LeverSlot.h"
#include "machine/Stereo.h"

#include <cstdint>

namespace halyard
{
// Program 1: one plain tap of the program line per side, after the predelay; no feedback.
class DelayProgram
{
public:
    // Tap delay in ticks for a left or right delay step (0..63, clamped): about 5.08 ms per step.
    static int32_t stepTicks (int32_t step) noexcept;

    // FRONT (blend 1) carries each side's own tap, REAR (blend 0) the mean of both on both sides.
    static StereoSample process (float in, DelayLine& programLine, const LeverSlot& predelay,
                                 const LeverSlot& left, const LeverSlot& right, float frontBlend) noexcept;
};
} // namespace halyard

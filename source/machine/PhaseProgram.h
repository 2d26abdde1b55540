#pragma once

#include "machine/DelayLine.h"
#include "machine/LeverSlot.h"
#include "machine/Stereo.h"

#include <cstdint>

namespace halyard
{
// Program 2: a comb whose delay glides toward the "phase" lever's target, so moving the lever sweeps the
// notches and a resting lever holds them. Left and right sweep in opposite directions.
class PhaseProgram
{
public:
    static constexpr int32_t farTapTicks = 357;

    // Comb delay in ticks for a phase step (0..15, clamped).
    static int32_t targetFor (int32_t step) noexcept;

    void reset() noexcept { sweep = 0.0; }
    void jumpTo (int32_t target) noexcept { sweep = target; }
    double sweepPosition() const noexcept { return sweep; }

    // FRONT (blend 1): (swept + direct)/2 left, (swept + far)/2 right; REAR (blend 0): the differences.
    StereoSample process (float in, DelayLine& programLine, const LeverSlot& predelay, int32_t target,
                          float frontBlend) noexcept;

private:
    void glideToward (int32_t target) noexcept;

    double sweep = 0.0; // ticks
};
} // namespace halyard

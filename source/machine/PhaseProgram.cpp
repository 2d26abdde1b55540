/*
 * Each tick stores the input, moves the comb delay one glide step, then mixes the swept tap with a
 * fixed tap on each side.
 */
#include "machine/PhaseProgram.h"

#include "machine/ProgramTap.h"
#include "machine/SharedTables.h"

#include <algorithm>
#include <cmath>

namespace halyard
{
namespace
{
    constexpr double glideRate = 0.00012626262626262626;  // 1/7920 of the remaining distance per tick
    constexpr double slowestGlide = 0.0005833333333333334; // 14 ticks per second
} // namespace

int32_t PhaseProgram::targetFor (int32_t step) noexcept
{
    return phaseTable[(size_t) std::clamp (step, 0, 15)];
}

StereoSample PhaseProgram::process (float in, DelayLine& programLine, const LeverSlot& predelay, int32_t target,
                                    float frontBlend) noexcept
{
    programLine.push (in);
    glideToward (target);
    const float direct = readSlotTap (programLine, predelay, 0);
    const float swept = readSlotTapFractional (programLine, predelay, sweep);
    const float far = readSlotTap (programLine, predelay, farTapTicks);
    // Turns the blend into a sign: 1 gives +1, 0 gives -1, and 0.5 gives 0, leaving only the swept
    // tap.
    const float k = 2.0f * frontBlend - 1.0f;
    return { (swept + k * direct) * 0.5f, (swept + k * far) * 0.5f };
}

void PhaseProgram::glideToward (int32_t target) noexcept
{
    const double distance = target - sweep;
    if (distance == 0.0)
        return;
    // Within 4.62 ticks of the target (4.62 / 7920 = 0.000583) the constant speed takes over, so
    // the glide ends instead of tapering on.
    const double step = std::max (slowestGlide, std::abs (distance) * glideRate);
    // Landing exactly prevents overshoot and lets later ticks return early.
    if (std::abs (distance) <= step)
        sweep = target;
    else
        sweep += distance > 0.0 ? step : -step;
}
} // namespace halyard

/*
 * Turns one input value per tick into a stereo pair by weighting four drifting taps of the program
 * line. The value is pushed first, then the taps are read, weighted by the current or crossfading
 * mode, and finally narrowed by the front blend. The crossfade advances inside process, so it
 * needs one call per tick.
 */
#include "machine/ChorusProgram.h"

#include "machine/ProgramTap.h"

#include <algorithm>

namespace halyard
{
namespace
{
    // 936 ticks are 39 ms at the 24 kHz program rate; the drift is added on top.
    constexpr std::array<int32_t, 4> tapBaseTicks { 936, 1133, 707, 1559 };
    constexpr float crossfadeStep = 1.0f / 1200.0f;
    constexpr float rearGain = 0.70711f;

    constexpr float h = 0.70711f;  // two taps at equal power
    // In the last mode the fourth tap enters the right side negated, so it cancels when the sides
    // are summed for REAR.
    constexpr float t = 0.57735f;  // three taps at equal power
    // Weights of the taps t0..t3 on the left and on the right, by mode.
    constexpr std::array<std::array<std::array<float, 4>, 2>, 4> modeWeights { {
        { { { 1, 0, 0, 0 }, { 0, 1, 0, 0 } } },
        { { { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } },
        { { { h, 0, h, 0 }, { 0, h, 0, h } } },
        { { { t, 0, t, t }, { 0, t, t, -t } } },
    } };
} // namespace

void ChorusProgram::reset() noexcept
{
    mode = 0;
    crossfade = 0.0f;
    sourceMode = noSource;
}

void ChorusProgram::jumpToMode (int32_t newMode) noexcept
{
    mode = std::clamp (newMode, 0, 3);
}

StereoSample ChorusProgram::process (float in, DelayLine& programLine, const LeverSlot& predelay, int32_t modeLever,
                                     const DriftModulators& drift, float frontBlend) noexcept
{
    programLine.push (in);
    std::array<float, 4> taps {};
    for (size_t j = 0; j < taps.size(); ++j)
        taps[j] = readSlotTapFractional (programLine, predelay, tapBaseTicks[j] + drift.position (j));

    // The clamp also keeps the index into modeWeights valid.
    const Weights w = advanceModeCrossfade (std::clamp (modeLever, 0, 3));
    float left = 0.0f, right = 0.0f;
    for (size_t j = 0; j < taps.size(); ++j)
    {
        left += w.left[j] * taps[j];
        right += w.right[j] * taps[j];
    }

    if (frontBlend < 1.0f)
    {
        // With left 1, right 0 and blend 0.5, mono is 0.70711 and the sides become about 0.854 and
        // 0.354.
        const float mono = (left + right) * rearGain;
        left = mono + (left - mono) * frontBlend;
        right = mono + (right - mono) * frontBlend;
    }
    return { left, right };
}

// A change during a crossfade keeps its source and continues from the fraction reached.
ChorusProgram::Weights ChorusProgram::advanceModeCrossfade (int32_t target) noexcept
{
    if (mode != target)
    {
        // `mode` keeps the old value until the fraction reaches one, about 1200 ticks later;
        // sourceMode marks that a crossfade is running.
        if (sourceMode == noSource)
        {
            sourceMode = mode;
            crossfade = 0.0f;
        }
        crossfade += crossfadeStep;
        if (crossfade >= 1.0f)
        {
            mode = target;
            sourceMode = noSource;
        }
    }

    const auto& to = modeWeights[(size_t) target];
    if (sourceMode == noSource)
    {
        // Without a source, `mode` already equals the target here.
        const auto& current = modeWeights[(size_t) mode];
        return { current[0], current[1] };
    }
    const auto& from = modeWeights[(size_t) sourceMode];
    Weights blended {};
    for (size_t j = 0; j < 4; ++j)
    {
        // Weights are blended rather than outputs, so the four taps are read once even during a
        // crossfade.
        blended.left[j] = from[0][j] + (to[0][j] - from[0][j]) * crossfade;
        blended.right[j] = from[1][j] + (to[1][j] - from[1][j]) * crossfade;
    }
    return blended;
}
} // namespace halyard

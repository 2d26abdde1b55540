/*
 * An echo whose output feeds itself. Each tick puts the tone-filtered, predelayed input into one
 * line, adds a scaled tap of the second line, which holds past outputs, and pushes the sum back
 * there. prepare must come before process, because it sizes both lines.
 */
#include "machine/EchoProgram.h"

#include "machine/ProgramTap.h"
#include "machine/SharedTables.h"

#include <algorithm>
#include <array>

namespace halyard
{
namespace
{
    constexpr std::array<int32_t, 64> echoStepTable {
        0,    121,  240,  360,  479,  599,  718,  838,  957,  1077, 1196, 1316, 1435, 1555, 1674, 1794,
        1913, 2033, 2152, 2272, 2391, 2511, 2631, 2751, 2871, 2990, 3110, 3229, 3349, 3468, 3588, 3707,
        3827, 3946, 4066, 4185, 4305, 4424, 4544, 4663, 4783, 4902, 5022, 5141, 5262, 5381, 5501, 5621,
        5740, 5860, 5979, 6099, 6218, 6338, 6457, 6577, 6696, 6816, 6935, 7055, 7174, 7294, 7413, 7533
    };

    // 16 ticks above the longest echo time in the table, 7533, so that every step stays within
    // both lines.
    constexpr int echoLineLength = 7549;
} // namespace

int32_t EchoProgram::stepTicks (int32_t step) noexcept
{
    return echoStepTable[(size_t) std::clamp (step, 0, 63)];
}

float EchoProgram::feedbackGainFor (int32_t repeats) noexcept
{
    return echoFeedbackGains[(size_t) std::clamp (repeats, 0, 3)];
}

void EchoProgram::prepare()
{
    inputLine.prepare (echoLineLength);
    feedbackLine.prepare (echoLineLength);
}

void EchoProgram::clear (bool resetPositions) noexcept
{
    inputLine.clear (resetPositions);
    feedbackLine.clear (resetPositions);
    toneFilter.reset();
}

// The feedback line is read before this tick's push, so its shortest delay is one tick.
float EchoProgram::echoAt (int32_t echoTicks) const noexcept
{
    return feedbackGain * feedbackLine.readBeforePush (std::max (echoTicks, 1)) + inputLine.read (echoTicks);
}

StereoSample EchoProgram::process (float in, DelayLine& programLine, const LeverSlot& predelay,
                                   const LeverSlot& echoTime, float frontBlend) noexcept
{
    programLine.push (in);
    inputLine.push (toneFilter.process (readSlotTap (programLine, predelay, inputTapTicks)));

    // While the lever moves, both echo times are read and blended: at counter 601 the fraction is
    // 600/1200, half of each. Only the blend is fed back, so both taps go on from one shared
    // history.
    float v = echoAt (echoTime.current);
    if (echoTime.isCrossfading())
        v = v + (echoAt (echoTime.next) - v) * echoTime.fraction();
    feedbackLine.push (v);

    return { v * frontBlend, v * frontBlend };
}
} // namespace halyard

/*
 * Makes a long, dense reverb from five parallel combs fed by the predelayed, tone-filtered input.
 * The comb outputs are mixed twice, with equal and with alternating signs, and each mix passes its
 * own pair of allpasses. The first mix forms the body of both outputs; the second goes to the rear
 * with opposite signs. Every delay is read before its line is pushed in the same tick, and prepare
 * must have sized the lines first.
 */
#include "machine/SpaceProgram.h"

#include "machine/ProgramTap.h"
#include "machine/Rates.h"

#include <cmath>

namespace halyard
{
namespace
{
    constexpr double decaySeconds = 10.0;

    constexpr std::array<int, 5> combDelay { 1143, 1275, 1429, 1647, 1957 };
    // Matches combDelay entry by entry; each length must stay above its delay.
    constexpr std::array<int, 5> combMinimumLength { 1152, 1285, 1439, 1657, 1967 };
    constexpr int firstAllpassDelay = 55, firstAllpassMinimumLength = 65;
    constexpr int secondAllpassDelay = 127, secondAllpassMinimumLength = 137;
    constexpr int branchDelayTicks = 303, branchMinimumLength = 317;
    constexpr int crossDelay = 128, crossMinimumLength = 137;
    constexpr int inputMinimumLength = 667;
    constexpr int leftDirectTap = 387, rightDirectTap = 649;

    constexpr float allpassGain = 0.70711f;
    constexpr float sumBranchGain = 0.1576f;
    constexpr float differenceBranchGain = 0.3152f;
    constexpr float crossGain = 1.41421f;
} // namespace

void SpaceProgram::prepare()
{
    inputLine.prepare (inputMinimumLength);
    for (size_t i = 0; i < combs.size(); ++i)
    {
        combs[i].prepare (combMinimumLength[i]);
        // Gives every comb the same 60 dB decay time whatever its length: about 0.968 per pass for
        // 1143 ticks and 0.945 for 1957.
        combGains[i] = static_cast<float> (std::pow (10.0, -3.0 * combDelay[i] / (programRate * decaySeconds)));
    }
    for (auto* pair : { &sumPair, &differencePair })
    {
        pair->first.prepare (firstAllpassMinimumLength);
        pair->second.prepare (secondAllpassMinimumLength);
    }
    branchDelay.prepare (branchMinimumLength);
    crossX.prepare (crossMinimumLength);
    crossY.prepare (crossMinimumLength);
}

void SpaceProgram::clear (bool resetPositions) noexcept
{
    toneFilter.reset();
    inputLine.clear (resetPositions);
    for (auto& comb : combs)
        comb.clear (resetPositions);
    sumPair.clear (resetPositions);
    differencePair.clear (resetPositions);
    for (auto* line : { &branchDelay, &crossX, &crossY })
        line->clear (resetPositions);
}

StereoSample SpaceProgram::process (float in, DelayLine& programLine, const LeverSlot& predelay, float frontBlend) noexcept
{
    programLine.push (in);
    const float filtered = toneFilter.process (readSlotTap (programLine, predelay, 0));
    // Taken before the push, so the combs run one tick behind the filtered input.
    const float previous = inputLine.readBeforePush (1);
    inputLine.push (filtered);

    const auto c = runCombs (previous);

    const float b = sumPair.process (c[0] + c[1] + c[2] + c[3] + c[4]) * sumBranchGain;
    const float v = branchDelay.readBeforePush (branchDelayTicks);
    // Alternating signs make a second signal from the same combs that differs from the plain sum.
    branchDelay.push (differencePair.process (c[0] - c[1] + c[2] - c[3] + c[4]) * differenceBranchGain);

    // Two feedback delays of equal length but opposite feedback sign widen the body. For an
    // impulse of 1 in b the left gets -1.414, -1 and -0.707 at 128, 256 and 384 ticks, the right
    // 1.414, -1 and 0.707.
    const float n = crossY.readBeforePush (crossDelay);
    crossY.push (allpassGain * n + b);
    const float k = crossX.readBeforePush (crossDelay);
    crossX.push (b - allpassGain * k);

    const float rearBlend = 1.0f - frontBlend;
    // The branch signal v has opposite signs on the two sides and cancels in a mono sum; the
    // direct taps fade out as it fades in.
    return { b - crossGain * n + frontBlend * inputLine.read (leftDirectTap) + rearBlend * v,
             b + crossGain * k + frontBlend * inputLine.read (rightDirectTap) - rearBlend * v };
}

std::array<float, 5> SpaceProgram::runCombs (float in) noexcept
{
    std::array<float, 5> outputs {};
    for (size_t i = 0; i < combs.size(); ++i)
    {
        outputs[i] = combs[i].readBeforePush (combDelay[i]);
        combs[i].push (outputs[i] * combGains[i] + in);
    }
    return outputs;
}

float SpaceProgram::AllpassPair::process (float in) noexcept
{
    const float a = first.readBeforePush (firstAllpassDelay);
    const float w = in + allpassGain * a;
    first.push (w);
    const float b = second.readBeforePush (secondAllpassDelay);
    // The output of the first allpass, a - allpassGain * w, is fed straight into the second, whose
    // stored value t also includes its own feedback.
    const float t = a - allpassGain * w + allpassGain * b;
    second.push (t);
    return b - allpassGain * t;
}

void SpaceProgram::AllpassPair::clear (bool resetPositions) noexcept
{
    first.clear (resetPositions);
    second.clear (resetPositions);
}
} // namespace halyard

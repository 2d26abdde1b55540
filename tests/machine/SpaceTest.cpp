/*
 * Runs the Space program through whole machines at the core rate: a pulse shows when and how
 * loudly each side first sounds, and a longer impulse render shows how fast three octave bands die
 * away. Each case prepares its own machine, so no tail carries over into the next. The arrival
 * checks need exact zeros before the first sound, so a setting that added hiss would break them.
 */
#include "DecayMeasurement.h"
#include "MachineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace halyard
{
using namespace test;

namespace
{
    constexpr float amplitude = 0.1f;

    float pulse (std::size_t n)
    {
        return n == 0 ? amplitude : 0.0f;
    }
} // namespace

// On FRONT the tone-filtered input is heard at 387 (left) and 649 ticks (right); the combs answer from
// 1144 ticks on (their shortest length plus the one tick of the input stage), which REAR shows alone,
// equally on both sides at first.
TEST (SpaceProgram, DirectTapsAndCombsArriveAtTheirDelays)
{
    struct Case
    {
        const char* name;
        int32_t predelay, outputs;
        std::size_t leftTicks, rightTicks;
        // Ratios to the direct output, compared only when outputs is not 0; the rear rows' 0.0 is
        // never read.
        double leftGain, rightGain;
    };
    const Case cases[] {
        { "front", 0, 1, 387, 649, 0.47245, 0.47245 },
        { "front with predelay", 1, 1, 516 + 387, 516 + 649, 0.47245, 0.47245 },
        { "rear", 0, 0, 1144, 1144, 0.0, 0.0 },
        { "rear with predelay", 3, 0, 1548 + 1144, 1548 + 1144, 0.0, 0.0 },
    };
    // The Delay program's output for the same pulse is the unit, so the pulse's height cancels out
    // of the gains.
    const auto direct = render (*preparedMachine (coreRate, delaySettings()), 1, pulse).left[0];
    for (const auto& c : cases)
    {
        auto s = programSettings (ProgramId::space);
        s.predelay = c.predelay;
        s.outputs = c.outputs;
        // Each tick spans two output samples, and one more holds the later arrival: 649 ticks need
        // 1299 samples, the last at index 1298.
        const auto out = render (*preparedMachine (coreRate, s), 2 * std::max (c.leftTicks, c.rightTicks) + 1, pulse);
        ASSERT_EQ (firstNonZero (out.left), 2 * c.leftTicks) << c.name;
        ASSERT_EQ (firstNonZero (out.right), 2 * c.rightTicks) << c.name;
        if (c.outputs != 0)
        {
            EXPECT_NEAR (out.left[2 * c.leftTicks] / direct, c.leftGain, 1e-4) << c.name;
            EXPECT_NEAR (out.right[2 * c.rightTicks] / direct, c.rightGain, 1e-4) << c.name;
        }
        else
        {
            EXPECT_EQ (out.left[2 * c.leftTicks], out.right[2 * c.rightTicks]) << c.name;
        }
    }
}

TEST (SpaceProgram, DecaysBy60dbIn10SecondsAcrossTheBand)
{
    for (int32_t outputs : { 1, 0 })
    {
        auto s = programSettings (ProgramId::space);
        s.outputs = outputs;
        auto machine = preparedMachine (coreRate, s);
        const auto out = render (*machine, static_cast<std::size_t> (12.5 * coreRate), impulse);
        for (double centre : { 250.0, 1000.0, 4000.0 })
            EXPECT_NEAR (t30 (octaveBandEnergy (out, centre, coreRate), coreRate), 10.0, 1.0) << centre << " Hz, outputs " << outputs;
    }
}
} // namespace halyard

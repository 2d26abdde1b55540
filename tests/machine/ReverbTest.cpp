#include "DecayMeasurement.h"
#include "MachineHarness.h"
#include "TestSignals.h"

#include "machine/ReverbProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace halyard
{
using namespace test;

namespace
{
    MachineSettings reverbSettings (int32_t time, int32_t lf = 1, int32_t hf = 2)
    {
        auto s = programSettings (ProgramId::reverb);
        s.time = time;
        s.lf = lf;
        s.hf = hf;
        return s;
    }

    double bandDecay (const MachineSettings& s, double centre, double seconds)
    {
        auto machine = preparedMachine (coreRate, s);
        const auto out = render (*machine, static_cast<std::size_t> (seconds * coreRate), impulse);
        return t30 (octaveBandEnergy (out, centre, coreRate), coreRate);
    }

    constexpr std::array<double, 16> midRt60 { 0.4795, 0.6357, 0.8726, 1.0957, 1.3337, 1.5847, 1.8509, 2.067,
                                               2.3282, 2.5798, 2.8864, 3.1282, 3.3809, 3.7157, 4.1317, 4.6213 };
} // namespace

TEST (ReverbProgram, MidBandDecayFollowsEveryTimeStep)
{
    for (int32_t time = 0; time < 16; ++time)
    {
        const double expected = midRt60[(size_t) time];
        const double measured = bandDecay (reverbSettings (time), 500.0, 1.2 * expected + 0.3);
        EXPECT_NEAR (measured, expected, 0.1 * expected) << "time step " << time;
    }
}

// The tables give the shelves' limits at DC and at the Nyquist frequency. The 63 Hz band sits on the low
// limit; the 9.5 kHz band lies partly below the high shelf's corner, so it decays up to a fifth slower
// than the high limit.
TEST (ReverbProgram, LowAndHighMultipliersStretchTheirBands)
{
    constexpr int32_t time = 7;
    const std::array<double, 4> lowRt60 { 0.7869, 2.0403, 3.264, 4.6157 };
    const std::array<double, 4> highRt60 { 0.4192, 0.5975, 0.9158, 1.4383 };
    double previousLow = 0.0, previousHigh = 0.0;
    for (int32_t step = 0; step < 4; ++step)
    {
        const double low = bandDecay (reverbSettings (time, step, 2), 63.0, 1.2 * lowRt60[(size_t) step] + 0.5);
        const double high = bandDecay (reverbSettings (time, 1, step), 9500.0, 1.2 * highRt60[(size_t) step] + 0.5);
        EXPECT_GT (low, previousLow) << step;
        EXPECT_GT (high, previousHigh) << step;
        EXPECT_NEAR (low, lowRt60[(size_t) step], 0.1 * lowRt60[(size_t) step]) << "lf " << step;
        EXPECT_NEAR (high, highRt60[(size_t) step], 0.25 * highRt60[(size_t) step]) << "hf " << step;
        previousLow = low;
        previousHigh = high;
    }
}

TEST (ReverbProgram, LoopGainAndOutputLevelFollowTheTimeStep)
{
    ReverbProgram reverb;
    reverb.prepare (reverbSettings (7));
    EXPECT_NEAR (reverb.loopGain (0), 0.75598, 1e-5);
    EXPECT_NEAR (reverb.outputLevelTarget(), 0.65246, 1e-5);

    reverb.update (reverbSettings (99)); // out of range: the longest step
    EXPECT_NEAR (reverb.loopGain (2), std::pow (10.0, -3.0 * 2523 / (24000.0 * 4.6213)), 1e-6);
    EXPECT_NEAR (reverb.outputLevelTarget(), std::sqrt ((0.0575 * 4.43 + 0.0453) / 0.7113), 1e-6);
}

// At the core rate the output chain after the program is the same for every program, so the ratio of a
// first arrival to the Delay program's direct output is the program's own gain for that path. The input
// passes the 20 Hz blocker (a) and the tone filter (0.6364) before the predelay line.
TEST (ReverbProgram, FirstArrivalsLeaveAtTheirDelaysWithTheirGains)
{
    const double a = std::exp (-2.0 * std::numbers::pi * 20.0 / 24000.0);
    const double input = 0.6364 * a;
    const double diffused = -0.70711 * 0.70711 * 0.70711 * input;
    struct Case
    {
        const char* name;
        int32_t predelay, outputs;
        std::size_t leftTicks, rightTicks;
        double leftGain, rightGain;
    };
    const Case cases[] {
        { "front", 3, 1, 1549 + 285, 1549, 0.36 * input, -0.36 * input },
        { "front, no predelay", 0, 1, 1 + 285, 1, 0.36 * input, -0.36 * input },
        { "rear", 0, 0, 1 + 194, 1 + 241, -0.638 * diffused, 0.638 * diffused },
        { "rear with predelay", 2, 0, 1033 + 194, 1033 + 241, -0.638 * diffused, 0.638 * diffused },
    };
    constexpr float amplitude = 0.1f;
    const auto pulse = [] (std::size_t n) { return n == 0 ? amplitude : 0.0f; };
    const auto direct = render (*preparedMachine (coreRate, delaySettings()), 1, pulse).left[0];
    for (const auto& c : cases)
    {
        auto s = reverbSettings (7);
        s.predelay = c.predelay;
        s.outputs = c.outputs;
        const auto out = render (*preparedMachine (coreRate, s), 2 * std::max (c.leftTicks, c.rightTicks) + 1, pulse);
        ASSERT_EQ (firstNonZero (out.left), 2 * c.leftTicks) << c.name;
        ASSERT_EQ (firstNonZero (out.right), 2 * c.rightTicks) << c.name;
        EXPECT_NEAR (out.left[2 * c.leftTicks] / direct, c.leftGain, 1e-4) << c.name;
        EXPECT_NEAR (out.right[2 * c.rightTicks] / direct, c.rightGain, 1e-4) << c.name;
    }
}
} // namespace halyard

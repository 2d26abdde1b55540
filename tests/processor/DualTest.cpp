#include "ProcessorRig.h"
#include "machine/Machine.h"
#include "machine/TestSignals.h"

#include <gtest/gtest.h>

namespace halyard::test
{
namespace
{
MachineSettings wetOnly (int program, int ldelay, int echo)
{
    MachineSettings s;
    s.program = program;
    s.ldelay = s.rdelay = ldelay;
    s.echo = echo;
    s.wetonly = true;
    return s;
}

struct DualCase
{
    float balance;
    bool series;
    float gain1, gain2;
};

class DualStageTest : public testing::TestWithParam<DualCase>
{
};

// Machine 1 on Delay, machine 2 on Echo; the processor's wet pair must be the balanced sum of
// the two machines, with machine 2 fed the common input or machine 1's mono output.
TEST_P (DualStageTest, MixesBothMachinesWithEqualPowerGains)
{
    const auto& c = GetParam();
    ProcessorRig rig (48000.0, 1, 2);
    rig.set ("program", 1.0f);
    rig.set ("ldelay", 8.0f);
    rig.set ("rdelay", 8.0f);
    rig.set ("program2", 4.0f);
    rig.set ("echo2", 12.0f);
    rig.set ("wetonly", 1.0f);
    rig.set ("dual", 1.0f);
    rig.set ("balance", c.balance);
    rig.set ("routing", c.series ? 1.0f : 0.0f);
    rig.prepare();

    const auto input = noise (24000, 9);
    const auto out = rig.render ({ input });

    Machine machine1, machine2;
    machine1.applySettings (wetOnly (1, 8, 0));
    machine1.prepare (48000.0);
    machine2.applySettings (wetOnly (4, 8, 12));
    machine2.prepare (48000.0);

    for (size_t i = 0; i < input.size(); ++i)
    {
        StereoSample w1, w2;
        machine1.processSample (input[i], w1.left, w1.right);
        machine2.processSample (c.series ? (w1.left + w1.right) * 0.5f : input[i], w2.left, w2.right);
        ASSERT_NEAR (out[0][i], c.gain2 * w2.left + c.gain1 * w1.left, 1e-6f) << i;
        ASSERT_NEAR (out[1][i], c.gain2 * w2.right + c.gain1 * w1.right, 1e-6f) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (BalanceAndRouting, DualStageTest,
                          testing::Values (DualCase { 0.0f, false, 1.0f, 0.0f }, DualCase { 0.5f, false, 0.70710677f, 0.70710677f },
                                           DualCase { 1.0f, false, 0.0f, 1.0f }, DualCase { 0.5f, true, 0.70710677f, 0.70710677f },
                                           DualCase { 1.0f, true, 0.0f, 1.0f }));

// Renders a second of noise with DUAL on (machine 2 alone is heard), turns DUAL off for a while,
// back on, and returns the level of what follows in silence.
double tailAfterDualOffFor (int offSamples)
{
    ProcessorRig rig (48000.0, 1, 2, 240);
    rig.set ("program2", 4.0f);
    rig.set ("echo2", 60.0f);
    rig.set ("hf2", 3.0f);
    rig.set ("wetonly", 1.0f);
    rig.set ("dual", 1.0f);
    rig.set ("balance", 1.0f);
    rig.set ("program", 1.0f);
    rig.set ("predelay", 0.0f);
    rig.prepare();

    rig.render ({ noise (48000, 4) });
    rig.set ("dual", 0.0f);
    rig.render ({ silence (static_cast<size_t> (offSamples)) });
    rig.set ("dual", 1.0f);
    const auto after = rig.render ({ silence (24000) });
    return rms (after[0], 4800, after[0].size());
}

TEST (DualSwitching, OffAndOnWithinThirtyMillisecondsKeepsMachineTwosTail)
{
    EXPECT_GT (tailAfterDualOffFor (480), 1e-3);
    EXPECT_EQ (tailAfterDualOffFor (4800), 0.0);
}
} // namespace
} // namespace halyard::test

namespace halyard::test
{
namespace
{
// In series, machine 2 hears machine 1's echo after the input has stopped: the INPUT meter shows
// it only while machine 2 runs.
float inputLevelWhileTheEchoPlays (bool dualOn)
{
    ProcessorRig rig (48000.0, 1, 1, 480);
    rig.set ("program", 1.0f);
    rig.set ("ldelay", 63.0f);
    rig.set ("rdelay", 63.0f);
    rig.set ("predelay", 0.0f);
    rig.set ("wetonly", 1.0f);
    rig.set ("dual", dualOn ? 1.0f : 0.0f);
    rig.set ("routing", 1.0f);
    rig.prepare();

    auto burst = noise (4800, 8, 0.9f);
    burst.resize (17280, 0.0f); // 360 ms: the echo of the burst arrives after 315 ms
    rig.render ({ burst });
    rig.processor.inputLevel.exchange (0.0f);
    rig.render ({ silence (1920) });
    return rig.processor.inputLevel.exchange (0.0f);
}

TEST (DualMeters, TheInputMeterIncludesMachineTwoOnlyWhileItRuns)
{
    EXPECT_GT (inputLevelWhileTheEchoPlays (true), 0.1f);
    EXPECT_LT (inputLevelWhileTheEchoPlays (false), 0.001f);
}
} // namespace
} // namespace halyard::test

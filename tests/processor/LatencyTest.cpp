/*
 * Checks that the latency reported to the host is the real delay of the dry path, and that wet
 * echoes stay aligned with it at three sample rates. Impulses go through a ProcessorRig, and the
 * place where they come out is compared with the reported latency.
 */
#include "ProcessorRig.h"
#include "machine/TestSignals.h"

#include <gtest/gtest.h>

namespace halyard::test
{
namespace
{
struct LatencyCase
{
    double rate;
    int latency;
};

class LatencyTest : public testing::TestWithParam<LatencyCase>
{
};

TEST_P (LatencyTest, ReportsTheLatencyAndDelaysTheDryPathByExactlyThatMuch)
{
    const auto [rate, latency] = GetParam();
    ProcessorRig rig (rate, 2, 2);
    rig.set ("mix", 0.0f);
    rig.prepare();
    EXPECT_EQ (rig.processor.getLatencySamples(), latency);

    // Each channel has its own position, height and sign, so swapped or mixed channels fail. At
    // 44100 Hz the left impulse must come out at 100 + 33 = 133.
    const auto out = rig.render ({ impulse (4096, 100), impulse (4096, 200, -0.5f) });
    EXPECT_EQ (firstNonZero (out[0]), static_cast<size_t> (100 + latency));
    EXPECT_EQ (out[0][static_cast<size_t> (100 + latency)], 1.0f);
    EXPECT_EQ (firstNonZero (out[1]), static_cast<size_t> (200 + latency));
    EXPECT_EQ (out[1][static_cast<size_t> (200 + latency)], -0.5f);
}

INSTANTIATE_TEST_SUITE_P (HostRates, LatencyTest,
                          testing::Values (LatencyCase { 48000.0, 4 }, LatencyCase { 44100.0, 33 }, LatencyCase { 96000.0, 60 }));

// The wet path carries the same latency as the dry one, so an echo lands at the same time after
// latency compensation whatever the host rate.
TEST (WetAlignment, AnEchoArrivesAtTheSameCompensatedTimeAtEveryRate)
{
    std::vector<double> arrivalSeconds;
    for (const auto rate : { 48000.0, 44100.0, 96000.0 })
    {
        ProcessorRig rig (rate, 1, 1);
        rig.set ("program", 1.0f);
        rig.set ("predelay", 0.0f);
        rig.set ("ldelay", 20.0f);
        rig.set ("rdelay", 20.0f);
        rig.set ("wetonly", 1.0f);
        rig.prepare();

        const auto length = static_cast<size_t> (rate * 0.3);
        const auto out = rig.render ({ impulse (length, 0) });
        const auto peak = indexOfPeak (out[0]);
        // The peak becomes a signed int before the subtraction, so a peak earlier than the latency
        // gives a negative time instead of a wrapped one.
        arrivalSeconds.push_back (static_cast<double> (static_cast<int> (peak) - rig.processor.getLatencySamples()) / rate);
    }

    // 1.5 samples at 48 kHz, about 31 microseconds, allows for peaks that fall between samples.
    EXPECT_NEAR (arrivalSeconds[1], arrivalSeconds[0], 1.5 / 48000.0);
    EXPECT_NEAR (arrivalSeconds[2], arrivalSeconds[0], 1.5 / 48000.0);
}
} // namespace
} // namespace halyard::test

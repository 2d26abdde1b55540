/*
 * Sends impulses and tones through the Delay and Echo programs at the core rate and checks when
 * the taps arrive, how loud they are and which output pair carries them. Expected times are
 * written in program ticks and doubled to host samples. Arrival is taken as the first sample that
 * is not exactly zero, so the output must be completely silent until then.
 */
#include "MachineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace halyard
{
using namespace test;

// At the core rate a program tick is two host samples and the first core sample after a reset is a
// tick, so an impulse that leaves a program D ticks late reaches the output at host sample 2·D.
TEST (DelayProgram, TapsArriveAtTheirLeverDelays)
{
    struct Case
    {
        int32_t ldelay, rdelay, predelay;
        std::size_t leftTicks, rightTicks;
    };
    // A predelay step adds 516 ticks to both sides. With levers 10, 20 and 1 the left tap comes at
    // 1219 + 516 = 1735 ticks, host sample 3470. In the last case -5 acts as 0, 99 as 63 and
    // predelay 7 as 3.
    const Case cases[] {
        { 0, 0, 0, 0, 0 },            { 1, 31, 0, 121, 3781 },      { 63, 0, 3, 7683 + 1548, 1548 },
        { 10, 20, 1, 1219 + 516, 2439 + 516 }, { -5, 99, 7, 1548, 7683 + 1548 }, // out of range: nearest step
    };
    for (const auto& c : cases)
    {
        auto s = delaySettings();
        s.ldelay = c.ldelay;
        s.rdelay = c.rdelay;
        s.predelay = c.predelay;
        auto machine = preparedMachine (coreRate, s);
        const auto out = render (*machine, 20000, impulse);
        EXPECT_EQ (firstNonZero (out.left), 2 * c.leftTicks) << c.ldelay << ", " << c.rdelay << ", " << c.predelay;
        EXPECT_EQ (firstNonZero (out.right), 2 * c.rightTicks) << c.ldelay << ", " << c.rdelay << ", " << c.predelay;
    }
}

TEST (DelayProgram, RearPairCarriesTheMeanOfBothTapsOnBothSides)
{
    auto s = delaySettings();
    s.ldelay = 2;
    s.rdelay = 8;
    auto front = preparedMachine (coreRate, s);
    // Only the output lever differs between the two machines, so the front render serves as the
    // reference for the rear one.
    s.outputs = 0;
    auto rear = preparedMachine (coreRate, s);

    const auto f = render (*front, 3000, impulse);
    const auto r = render (*rear, 3000, impulse);
    EXPECT_EQ (r.left, r.right);
    const std::size_t leftTap = 2 * 243, rightTap = 2 * 975;
    // The taps lie 1464 host samples apart, so a window of 100 samples holds just one of them.
    const auto peakNear = [] (const std::vector<float>& x, std::size_t tap) { return peakAbs (x, tap, tap + 100); };
    // Where one tap sounds the other is silent, so the mean halves it: 20 log10 (0.5) = -6.02 dB.
    EXPECT_NEAR (decibels (peakNear (r.left, leftTap) / peakNear (f.left, leftTap)), -6.02, 0.05);
    EXPECT_NEAR (decibels (peakNear (r.left, rightTap) / peakNear (f.right, rightTap)), -6.02, 0.05);
}

TEST (EchoProgram, RepeatsAreInvertedAndScaledByTheRepeatsGain)
{
    struct Case
    {
        int32_t echoStep, repeats, predelay;
        std::size_t echoTicks, predelayTicks;
        double gain;
    };
    const Case cases[] { { 31, 0, 0, 3707, 0, -0.4076 }, { 20, 1, 1, 2391, 516, -0.5933 },
                         { 40, 2, 3, 4783, 1548, -0.75 },  { 25, 3, 2, 2990, 1032, -0.9064 },
                         { 99, 7, 0, 7533, 0, -0.9064 } }; // out of range: nearest step
    for (const auto& c : cases)
    {
        auto machine = preparedMachine (coreRate, echoSettings (c.echoStep, c.repeats, c.predelay));
        // The input tap adds 653 ticks before the echo delay. For echo step 31 the first echo
        // lands at 2 * (653 + 3707) = 8720 and the repeats follow 7414 samples apart.
        const std::size_t first = 2 * (c.predelayTicks + 653 + c.echoTicks);
        const std::size_t period = 2 * c.echoTicks;
        const auto out = render (*machine, first + 3 * period + 100, impulse);

        EXPECT_EQ (firstNonZero (out.left), first) << c.echoStep;
        EXPECT_EQ (out.left, out.right);
        // Returns the largest sample with its sign, because the ratio of neighbouring repeats must
        // come out negative.
        const auto peakOfRepeat = [&] (int repeat) {
            const std::size_t at = first + static_cast<std::size_t> (repeat) * period;
            std::size_t best = at;
            for (std::size_t i = at; i < at + 40; ++i)
                if (std::abs (out.left[i]) > std::abs (out.left[best]))
                    best = i;
            return static_cast<double> (out.left[best]);
        };
        EXPECT_NEAR (peakOfRepeat (1) / peakOfRepeat (0), c.gain, 0.003) << c.echoStep;
        EXPECT_NEAR (peakOfRepeat (2) / peakOfRepeat (1), c.gain, 0.003) << c.echoStep;
    }
}

TEST (EchoProgram, EchoTimeZeroArrivesWithTheInputTap)
{
    auto machine = preparedMachine (coreRate, echoSettings (0, 3));
    // With no echo delay only the input tap is left, so the impulse arrives at host sample 1306.
    EXPECT_EQ (firstNonZero (render (*machine, 4000, impulse).left), 2u * 653u);
}

TEST (EchoProgram, RearPairIsSilent)
{
    auto s = echoSettings (5, 3);
    s.outputs = 0;
    auto machine = preparedMachine (coreRate, s);
    const auto out = render (*machine, 10000, [] (std::size_t n) { return sine (440.0, coreRate, n, 0.5); });
    // Exact zero: the rear pair must carry no residue of the tone at all.
    EXPECT_EQ (peakAbs (out.left, 0, out.left.size()), 0.0);
    EXPECT_EQ (peakAbs (out.right, 0, out.right.size()), 0.0);
}
} // namespace halyard

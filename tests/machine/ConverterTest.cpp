/*
 * Drives the input and output converters one sample at a time at the program rate and checks
 * clipping, hiss and meters. Both work on a pre-emphasised signal that is de-emphasised again
 * before it comes out, so levels set between the two filters are measured by running the output
 * through a fresh emphasis filter. The meters are cleared by reading them, so the order of
 * takePeak and takeClipCount calls is part of what the tests check.
 */
#include "TestSignals.h"
#include "machine/InputConverter.h"
#include "machine/OutputConverter.h"
#include "machine/Rates.h"

#include <gtest/gtest.h>

#include <random>

namespace halyard
{
namespace
{
    InputConverter freshConverter (bool hiss)
    {
        InputConverter converter;
        converter.reset();
        converter.setHiss (hiss);
        return converter;
    }

    // Re-applies the pre-emphasis to the converter output: the signal as it was between emphasis and
    // de-emphasis, where the hiss is added.
    std::vector<float> reEmphasised (const std::vector<float>& y)
    {
        // A new pair starts from empty filter state, as the converters do, so the first
        // re-emphasised values line up too.
        EmphasisPair pair;
        std::vector<float> e;
        for (float v : y)
            e.push_back (static_cast<float> (pair.emphasise (v)));
        return e;
    }
} // namespace

TEST (InputConverter, IsTransparentBelowClipWithHissOff)
{
    auto converter = freshConverter (false);
    OutputConverter output;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.28f, 0.28f); // emphasised peaks stay below the clip level
    for (int n = 0; n < 20000; ++n)
    {
        const float x = noise (random);
        ASSERT_FLOAT_EQ (converter.process (x), x);
        ASSERT_FLOAT_EQ (output.process (x), x);
    }
    EXPECT_EQ (converter.takeClipCount(), 0);
}

TEST (InputConverter, EmphasisRaisesHighFrequencies)
{
    // Tones a fraction of a hertz off, so that over one second the samples pass every phase of the crest.
    const std::pair<double, double> cases[] { { 5000.1, 5.3 }, { 10000.1, 10.4 } };
    for (auto [frequency, gainDb] : cases)
    {
        auto converter = freshConverter (false);
        constexpr double amplitude = 0.05;
        // The first 240 ticks let the filter settle. Reading the peak afterwards discards the
        // onset, and the next loop goes on at n = 240 so that the tone has no phase jump.
        for (std::size_t n = 0; n < 240; ++n)
            converter.process (test::sine (frequency, programRate, n, amplitude));
        converter.takePeak();
        for (std::size_t n = 240; n < 24240; ++n)
            converter.process (test::sine (frequency, programRate, n, amplitude));
        EXPECT_NEAR (test::decibels (converter.takePeak() / amplitude), gainDb, 0.1) << frequency;
    }
}

TEST (InputConverter, CountsClippedTicksAndHoldsThePeakUntilRead)
{
    auto converter = freshConverter (false);
    for (int n = 0; n < 100; ++n)
        converter.process (2.0f);
    EXPECT_EQ (converter.takeClipCount(), 100);
    EXPECT_NEAR (converter.takePeak(), 2.0 * emphasis::k, 1e-12); // the step's first emphasised value
    EXPECT_EQ (converter.takeClipCount(), 0);
    EXPECT_EQ (converter.takePeak(), 0.0);

    converter.reset();
    converter.process (1.0f);
    EXPECT_EQ (converter.takeClipCount(), 1) << "reset leaves the meters to the reader";
}

TEST (InputConverter, ClipsTheEmphasisedSignal)
{
    auto converter = freshConverter (false);
    std::vector<float> out;
    for (std::size_t n = 0; n < 4800; ++n)
        out.push_back (converter.process (test::sine (10000.0, programRate, n, 0.9)));
    // Emphasis lifts this tone by about 10.4 dB, a factor of 3.3, so 0.9 would peak near 3 and is
    // cut for much of each cycle. The flat top shows only in the emphasised domain.
    const auto clipped = reEmphasised (out);
    EXPECT_NEAR (test::peakAbs (clipped, 100, clipped.size()), InputConverter::clipLevel, 1e-5);
    EXPECT_GT (converter.takeClipCount(), 1000);
}

TEST (InputConverter, HissSitsAtItsLevelAndRisesAfterALoudPassage)
{
    constexpr std::size_t hold = InputConverter::rangeHoldTicks;
    // Must stay shorter than the hold, or no stretch would be left where the raised hiss can be
    // measured without the tone.
    constexpr std::size_t burst = 2400;
    auto converter = freshConverter (true);
    std::vector<float> out;
    for (std::size_t n = 0; n < 24000; ++n)
        out.push_back (converter.process (0.0f));
    for (std::size_t n = 0; n < burst; ++n)
        out.push_back (converter.process (test::sine (1000.0, programRate, n, 0.7)));
    for (std::size_t n = 0; n < 24000; ++n)
        out.push_back (converter.process (0.0f));

    const auto e = reEmphasised (out);
    const double quiet = test::rms (e, 1000, 24000);
    EXPECT_NEAR (test::decibels (quiet), -90.63, 0.2);

    const std::size_t burstStart = 24000;
    // Starts 100 ticks after the tone so that its filter tail has died away, and stops 10 ticks
    // before the hold runs out. Range 8 means 20 log10 (8) = 18.06 dB.
    const double raised = test::rms (e, burstStart + burst + 100, burstStart + hold - 10);
    EXPECT_NEAR (test::decibels (raised / quiet), 18.06, 0.5) << "range 8 for 0.32 s after the burst began";
    const double after = test::rms (e, burstStart + hold + 10, e.size());
    EXPECT_NEAR (test::decibels (after / quiet), 0.0, 0.3);
}

TEST (InputConverter, HissIsTheSameAfterEveryReset)
{
    auto converter = freshConverter (true);
    std::vector<float> first, second;
    for (int n = 0; n < 100; ++n)
        first.push_back (converter.process (0.0f));
    converter.reset();
    for (int n = 0; n < 100; ++n)
        second.push_back (converter.process (0.0f));
    // Exact equality holds only if the reset restarts the noise sequence as well as the filters.
    EXPECT_EQ (first, second);
}

TEST (OutputConverter, LimitsAtTheClipLevelWithoutCounting)
{
    OutputConverter converter;
    std::vector<float> out;
    for (std::size_t n = 0; n < 4800; ++n)
        out.push_back (converter.process (test::sine (1000.0, programRate, n, 1.5)));
    // De-emphasis reshapes the limited wave, so its ceiling can be read only after emphasising it
    // again.
    const auto e = reEmphasised (out);
    EXPECT_NEAR (test::peakAbs (e, 100, e.size()), emphasis::clipLevel, 1e-5);
}
} // namespace halyard

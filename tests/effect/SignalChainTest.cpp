/*
 * Drives the wet path's stages with signals whose right output can be worked out by hand: ramps
 * for the pre-delay, constant levels for the duck, sines and DC for the cuts, a one-sided pair for
 * the width. The pre-delay is tested by itself, the other stages through the chain, which rewrites
 * the wet pair in place while a separate detector signal steers the duck. Delay lines, envelopes,
 * filters and ramps carry state from call to call, so samples must be fed in order and each case
 * starts with freshly prepared objects. Other tests require block processing to match single
 * samples exactly.
 */
#include "machine/TestSignals.h"
#include "processor/SignalChain.h"

#include <gtest/gtest.h>

#include <numbers>

namespace halyard::test
{
namespace
{
// Default settings, with which neither cut runs, so a test can change just the one setting it
// studies.
ChainSettings neutral() { return {}; }

// One sample of the wet pair through the chain, with a silent detector.
void processWetSample (SignalChain& chain, float& left, float& right, bool stereoOut = true)
{
    constexpr float silence = 0.0f;
    // Receives the envelope for this one sample and is dropped; the running level lives in the
    // chain.
    double envelope = 0.0;
    chain.processWet (&silence, &envelope, &left, &right, 1, stereoOut);
}

TEST (PreDelayTest, SwitchingFromTheLongestTimeToZeroCrossfadesOverThirtyMilliseconds)
{
    PreDelay delay;
    delay.prepare (48000.0);
    delay.setDelaySeconds (0.25);
    // Resetting after the time is set makes the delay start at 12000 samples (0.25 s at 48 kHz) at
    // once, with no crossfade from an earlier time.
    delay.reset();
    EXPECT_EQ (delay.targetDelay(), 12000);

    // A ramp makes every tap tell its own age.
    float t = 0.0f;
    // Sample i has the value i, so an output of t - 12000 is exactly 12000 samples old. Until i
    // reaches 12000 the line has nothing to give but zeros.
    for (int i = 0; i < 20000; ++i)
    {
        t = static_cast<float> (i);
        ASSERT_EQ (delay.process (t), i < 12000 ? 0.0f : t - 12000.0f) << i;
    }

    delay.setDelaySeconds (0.0);
    // 30 ms is 1440 samples. The old tap reads t - 12000 and the new one t, so a linear crossfade
    // closes the gap evenly: at c = 720 the output is t - 6000, at c = 1440 it is t.
    for (int c = 1; c <= 1440; ++c)
    {
        t += 1.0f;
        const auto expected = (t - 12000.0f) + static_cast<float> (c) / 1440.0f * 12000.0f;
        EXPECT_NEAR (delay.process (t), expected, 0.01f) << c;
    }
    t += 1.0f;
    // With the crossfade over, the old tap must be gone entirely, hence the exact comparison.
    EXPECT_EQ (delay.process (t), t);
}

TEST (PreDelayTest, BlocksOfAnyLengthDelayLikeSingleSamples)
{
    for (const auto seconds : { 0.0, 0.25, 2.0 })
    {
        PreDelay bySample, byBlock;
        for (auto* delay : { &bySample, &byBlock })
        {
            delay->prepare (48000.0);
            delay->setDelaySeconds (seconds);
            delay->reset();
        }

        // A ramp makes every tap tell its own age; some blocks are longer than the ring has to spare.
        std::vector<float> expected (300000), actual (expected.size());
        // Whole numbers up to 300000 are exact in a float, so the two results can be compared
        // without a tolerance.
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = actual[i] = static_cast<float> (i);
        for (auto& x : expected)
            x = bySample.process (x);

        // The lengths repeat in turn and the last one is cut to fit: after 269736 samples the next
        // block would be 70001 long, but just 30264 remain.
        const int blockLengths[] { 1, 40000, 513, 70001, 4096 };
        for (size_t start = 0, block = 0; start < actual.size(); ++block)
        {
            const auto length = std::min (static_cast<size_t> (blockLengths[block % std::size (blockLengths)]), actual.size() - start);
            byBlock.process (actual.data() + start, static_cast<int> (length));
            start += length;
        }
        EXPECT_EQ (actual, expected) << seconds << " s";
    }
}

TEST (PreDelayTest, ClampsToTwoSeconds)
{
    PreDelay delay;
    delay.prepare (48000.0);
    delay.setDelaySeconds (3.0);
    // The target changes as soon as the time is set, with no sample processed: 3 s is held to 2 s,
    // or 96000 samples, and a negative time to zero.
    EXPECT_EQ (delay.targetDelay(), 96000);
    delay.setDelaySeconds (-1.0);
    EXPECT_EQ (delay.targetDelay(), 0);
}

class DuckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ChainSettings settings;
        settings.duck = 1.0f;
        chain.prepare (rate, settings);
    }

    // Gain reduction in dB that one sample of detector level gives a unit wet signal.
    double reductionAfter (float detectorLevel)
    {
        // A wet sample of 1 comes out as the gain itself. Each call also moves the chain on by one
        // sample, so attack and release are measured by calling this in a loop.
        float left = 1.0f, right = 1.0f;
        double envelope = 0.0;
        chain.processWet (&detectorLevel, &envelope, &left, &right, 1, true);
        return -decibels (left);
    }

    double rate = 48000.0;
    SignalChain chain;
};

// 15 ms is 720 samples, taken as one time constant: 24 * (1 - 1/e) is about 15.2 dB. The further
// 0.3 s is twenty time constants, enough to reach the full 24 dB.
TEST_F (DuckTest, LoudInputPullsTheWetDownByTwentyFourDecibelsWithAFifteenMillisecondAttack)
{
    const auto level = static_cast<float> (std::pow (10.0, -20.0 / 20.0));
    double reduction = 0.0;
    for (int i = 0; i < static_cast<int> (0.015 * rate); ++i)
        reduction = reductionAfter (level);
    EXPECT_NEAR (reduction, 24.0 * (1.0 - std::exp (-1.0)), 0.2);

    for (int i = 0; i < static_cast<int> (0.3 * rate); ++i)
        reduction = reductionAfter (level);
    EXPECT_NEAR (reduction, 24.0, 0.01);
}

TEST_F (DuckTest, ReleasesNoFasterThanFiftyDecibelsPerSecond)
{
    for (int i = 0; i < static_cast<int> (0.3 * rate); ++i)
        reductionAfter (1.0f);

    // At 48 kHz the limit is about 0.00104 dB per sample, with a tenth of a percent to spare for
    // rounding. Recovering 24 dB at 50 dB/s takes about half a second, so the one-second loop also
    // shows that the release finishes.
    auto previous = reductionAfter (0.0f);
    for (int i = 0; i < static_cast<int> (rate); ++i)
    {
        const auto now = reductionAfter (0.0f);
        EXPECT_LE (previous - now, 50.0 / rate * 1.001);
        previous = now;
    }
    EXPECT_LT (previous, 0.01);
}

TEST_F (DuckTest, QuietInputBelowMinusFiftyDecibelsNeverDucks)
{
    const auto level = static_cast<float> (std::pow (10.0, -51.0 / 20.0));
    // Checked from the first sample on and without tolerance: under the floor the gain has to be
    // exactly 1, not merely close to it.
    for (int i = 0; i < static_cast<int> (0.2 * rate); ++i)
        EXPECT_EQ (reductionAfter (level), 0.0);
}

// Through silence the envelope rests at zero once it is under the duck's floor. A twin whose detector
// hears a level 600 dB down instead decays sample by sample, yet ducks what follows alike: a level
// creeping up from under the floor through the whole range of the duck.
TEST (DuckEnvelope, RestingThroughSilenceDucksAsDecayingThroughIt)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    ChainSettings settings;
    settings.duck = 1.0f;
    // Plays 0.1 s of loud detector, then the silence, then the level that follows, over a wet
    // signal of ones, and returns the left output for the last part, which is the gain itself. The
    // loud part is 4800 samples, or 18.75 blocks, so the silence begins inside a block.
    const auto wetAfter = [&settings] (const std::vector<float>& silence, const std::vector<float>& after) {
        SignalChain chain;
        chain.prepare (rate, settings);
        std::vector<float> detector (static_cast<size_t> (0.1 * rate), 0.5f);
        detector.insert (detector.end(), silence.begin(), silence.end());
        detector.insert (detector.end(), after.begin(), after.end());
        std::vector<double> envelope (detector.size());
        std::vector<float> left (detector.size(), 1.0f), right = left;
        for (size_t start = 0; start < detector.size(); start += block)
        {
            const auto n = static_cast<int> (std::min<size_t> (block, detector.size() - start));
            chain.processWet (detector.data() + start, envelope.data() + start, left.data() + start, right.data() + start,
                              n, true);
        }
        return std::vector<float> (left.end() - static_cast<long> (after.size()), left.end());
    };

    // Climbs from -70 to -10 dB in one second, passing about 0.01 halfway. Every third sample is
    // zero, so single zeros also turn up while the envelope is rising.
    std::vector<float> creepingUp (static_cast<size_t> (rate));
    for (size_t i = 0; i < creepingUp.size(); ++i)
        creepingUp[i] = i % 3 == 0 ? 0.0f : static_cast<float> (std::pow (10.0, (-70.0 + 60.0 * static_cast<double> (i) / rate) / 20.0));
    for (double seconds : { 0.3, 0.33, 0.36, 2.0 })
    {
        const auto silent = static_cast<size_t> (seconds * rate);
        const auto resting = wetAfter (std::vector<float> (silent, 0.0f), creepingUp);
        // Without this check, two outputs that were never ducked would match as well and prove
        // nothing.
        EXPECT_LT (decibels (*std::min_element (resting.begin(), resting.end())), -20.0) << "the duck pulled the wet down";
        EXPECT_EQ (resting, wetAfter (std::vector<float> (silent, 1.0e-30f), creepingUp)) << seconds << " s of silence";
    }
}

// The envelope follows inside the loop of the settled stages: a block carries it from sample to
// sample as single samples carry it from call to call, through loud passages, quiet ones and silence.
TEST (SignalChainBlocks, ABlockDucksAndFiltersAsSampleBySample)
{
    struct Case
    {
        float duck, lowCut, highCut, width;
    };
    // The first case leaves the duck to work with the cuts wide open and the width at 1, the
    // second adds narrower cuts and a wider image, and the third filters with the duck at zero.
    for (const auto& c : { Case { 0.6f, 20.0f, 20000.0f, 1.0f }, Case { 0.6f, 150.0f, 9000.0f, 1.4f },
                           Case { 0.0f, 150.0f, 9000.0f, 1.0f } })
    {
        ChainSettings settings;
        settings.duck = c.duck;
        settings.lowCut = c.lowCut;
        settings.highCut = c.highCut;
        settings.width = c.width;
        SignalChain blocks, samples;
        blocks.prepare (48000.0, settings);
        samples.prepare (48000.0, settings);

        auto detector = noise (48000, 3, 0.8f);
        // Loud up to sample 12000, silent up to 30000, a hundredth of the level up to 36000, then
        // loud again. These edges fall inside blocks of 512, so a block has to handle the change
        // midway.
        std::fill (detector.begin() + 12000, detector.begin() + 30000, 0.0f);
        for (std::size_t i = 30000; i < 36000; ++i)
            detector[i] *= 0.01f;
        const auto wet = noise (detector.size(), 4);
        std::vector<float> blockLeft = wet, blockRight = wet, sampleLeft = wet, sampleRight = wet;
        std::vector<double> envelope (detector.size());
        for (std::size_t start = 0; start < detector.size(); start += 512)
            blocks.processWet (detector.data() + start, envelope.data() + start, blockLeft.data() + start,
                               blockRight.data() + start, static_cast<int> (std::min<std::size_t> (512, detector.size() - start)), true);
        for (std::size_t i = 0; i < detector.size(); ++i)
            samples.processWet (&detector[i], &envelope[i], &sampleLeft[i], &sampleRight[i], 1, true);

        EXPECT_EQ (blockLeft, sampleLeft) << c.duck << " " << c.lowCut << " " << c.highCut << " " << c.width;
        EXPECT_EQ (blockRight, sampleRight) << c.duck << " " << c.lowCut << " " << c.highCut << " " << c.width;
        // The reported reduction must agree too, although one chain last processed a partial block
        // and the other a single sample.
        EXPECT_EQ (blocks.duckReductionDb(), samples.duckReductionDb());
    }
}

double levelOfSineThroughCuts (double rate, float lowCut, float highCut, double frequency)
{
    ChainSettings settings;
    settings.lowCut = lowCut;
    settings.highCut = highCut;
    SignalChain chain;
    chain.prepare (rate, settings);

    const auto length = static_cast<size_t> (rate * 0.5);
    std::vector<float> out (length), right (length);
    const std::vector<float> silence (length, 0.0f);
    std::vector<double> envelope (length);
    for (size_t n = 0; n < length; ++n)
        out[n] = right[n] = sine (frequency, rate, n);
    // The level is taken from the second half alone, when the filters have settled. A full-scale
    // sine has an RMS of 0.7071, so the factor of root two makes it read 0 dB.
    chain.processWet (silence.data(), envelope.data(), out.data(), right.data(), static_cast<int> (length), true);
    return decibels (rms (out, length / 2, length) * std::numbers::sqrt2);
}

struct CutCase
{
    float lowCut, highCut;
    double frequency, expectedDb, toleranceDb;
};

class CutResponseTest : public testing::TestWithParam<CutCase>
{
};

// Levels of a digital (bilinear) Butterworth pair: -3 dB at the cutoff, 12 dB per octave further out.
TEST_P (CutResponseTest, FollowsTheButterworthResponse)
{
    const auto& c = GetParam();
    EXPECT_NEAR (levelOfSineThroughCuts (48000.0, c.lowCut, c.highCut, c.frequency), c.expectedDb, c.toleranceDb)
        << c.lowCut << " / " << c.highCut << " at " << c.frequency;
}

// Two octaves under a 200 Hz low cut, 10 * log10 (1 + 4^4) gives 24.1 dB. At 8000 Hz over a 2000
// Hz high cut the bilinear transform bends the frequency ratio from 4 to tan (30°) / tan (7.5°),
// about 4.385, which gives 25.69 dB instead.
INSTANTIATE_TEST_SUITE_P (Cuts, CutResponseTest,
                          testing::Values (CutCase { 200.0f, 20000.0f, 200.0, -3.01, 0.1 },
                                           CutCase { 200.0f, 20000.0f, 50.0, -24.1, 0.3 },
                                           CutCase { 200.0f, 20000.0f, 4000.0, 0.0, 0.05 },
                                           CutCase { 20.0f, 2000.0f, 2000.0, -3.01, 0.1 },
                                           CutCase { 20.0f, 2000.0f, 8000.0, -25.69, 0.1 },
                                           CutCase { 20.0f, 2000.0f, 200.0, 0.0, 0.05 }));

TEST (CutFilterTest, BothCutsAtTheirEndsLeaveTheWetSignalUntouched)
{
    SignalChain chain;
    chain.prepare (44100.0, neutral());
    EXPECT_FALSE (chain.lowCut().isRunning());
    EXPECT_FALSE (chain.highCut().isRunning());

    const auto input = noise (4096, 7);
    for (auto x : input)
    {
        // Opposite channels make a pure side signal, so the width stage has to pass it bit for bit
        // as well.
        auto left = x, right = -x;
        processWetSample (chain, left, right);
        ASSERT_EQ (left, x);
        ASSERT_EQ (right, -x);
    }
}

TEST (CutFilterTest, AHighCutNearTheTopRunsBelowNyquist)
{
    // 19845 is 0.45 times 44100, below the Nyquist frequency of 22050. At 96 kHz the same fraction
    // would be 43200, so there the requested 19990 stands.
    const std::pair<double, double> cases[] = { { 44100.0, 19845.0 }, { 96000.0, 19990.0 } };
    for (const auto& [rate, runsAt] : cases)
    {
        ChainSettings settings;
        settings.highCut = 19990.0f;
        SignalChain chain;
        chain.prepare (rate, settings);
        EXPECT_TRUE (chain.highCut().isRunning());
        EXPECT_NEAR (chain.highCut().currentFrequency(), runsAt, 0.01) << rate;
    }
}

TEST (CutFilterTest, SwitchingOnFadesInOverTwentyMilliseconds)
{
    SignalChain chain;
    chain.prepare (48000.0, neutral());
    ChainSettings settings;
    settings.lowCut = 2000.0f;
    // Changed after prepare, so the low cut switches on in a chain that was prepared without it,
    // which is what calls for a fade.
    chain.setSettings (settings);

    // DC is fully removed by the high-pass, so the output shows the fade alone.
    std::vector<float> out;
    for (int i = 0; i < 2000; ++i)
    {
        float left = 1.0f, right = 1.0f;
        processWetSample (chain, left, right);
        out.push_back (left);
    }
    EXPECT_GT (out[10], 0.9f);
    EXPECT_LT (std::abs (out[1500]), 0.01f);
    // 20 ms is 960 samples, so an even fade from 1 to 0 moves by about 0.001 per sample. A step of
    // 0.01 is nearly ten times that and counts as a click.
    for (size_t i = 1; i < 960; ++i)
        EXPECT_LT (std::abs (out[i] - out[i - 1]), 0.01f) << "click at " << i;
}

struct WidthCase
{
    float width;
    float left, right;
};

class WidthTest : public testing::TestWithParam<WidthCase>
{
};

TEST_P (WidthTest, ReshapesAKnownPairAfterItsRamp)
{
    const auto& c = GetParam();
    SignalChain chain;
    chain.prepare (48000.0, neutral());
    ChainSettings settings;
    settings.width = c.width;
    chain.setSettings (settings);

    float left = 0.0f, right = 0.0f;
    // The ramp lasts 960 samples, or 20 ms. The pair is set anew each time because the chain
    // overwrites it, and the last pass leaves the values at full width to be checked.
    for (int i = 0; i < 960; ++i)
    {
        left = 1.0f;
        right = 0.0f;
        processWetSample (chain, left, right);
    }
    EXPECT_FLOAT_EQ (left, c.left);
    EXPECT_FLOAT_EQ (right, c.right);

    // With mono output the width is not applied: the same pair comes back unchanged even at width
    // 0 or 2.
    float monoLeft = 1.0f, monoRight = 0.0f;
    processWetSample (chain, monoLeft, monoRight, false);
    EXPECT_EQ (monoLeft, 1.0f);
    EXPECT_EQ (monoRight, 0.0f);
}

// The pair (1, 0) has mid 0.5 and side 0.5, and the width scales the side: at 2 that gives 0.5 + 1
// = 1.5 and 0.5 - 1 = -0.5, at 0 both channels get the mid.
INSTANTIATE_TEST_SUITE_P (Widths, WidthTest,
                          testing::Values (WidthCase { 0.0f, 0.5f, 0.5f }, WidthCase { 1.0f, 1.0f, 0.0f }, WidthCase { 2.0f, 1.5f, -0.5f }));
} // namespace
} // namespace halyard::test

/*
 * Tests the parts of the rate conversion separately: the filter cascades, the kernel table, the
 * resampler, the weighted sums and the reported latency. The resampler is held against
 * directOutput, a slow sum over the kernel table whose positions are worked out in whole numbers,
 * so it carries no accumulated position error. Its output count and its block interface are
 * checked against a closed formula and against single pushes. The weighted sums are compared with
 * a plain loop for each register width the processor can run.
 */
#include "TestSignals.h"
#include "machine/Biquad.h"
#include "machine/KaiserSincTable.h"
#include "machine/Rates.h"
#include "machine/Resampler.h"
#include "machine/WeightedSums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace halyard
{
namespace
{
    // Takes the cascade by value, so every measurement starts from the state it was handed and
    // leaves the caller's copy alone. The first 4800 outputs are dropped to let the start-up
    // transient fade. A unit sine has an RMS of 1 / sqrt (2), so the factor sqrt (2) makes a gain
    // of one read as 0 dB.
    double cascadeGainDb (BiquadCascade cascade, double frequency)
    {
        constexpr std::size_t settle = 4800, measure = 9600;
        std::vector<float> out;
        for (std::size_t n = 0; n < settle + measure; ++n)
            out.push_back (static_cast<float> (cascade.process (test::sine (frequency, coreRate, n))));
        return test::decibels (test::rms (out, settle, out.size()) * std::sqrt (2.0));
    }

    // Holds a maker instead of a cascade so that each frequency is measured on a newly made one.
    // at12kHzDb is a target met within 1 dB, in the slope between the bands; stopBandDb is an
    // upper limit from 14 kHz upwards.
    struct CascadeCase
    {
        const char* name;
        BiquadCascade (*make)() noexcept;
        double at12kHzDb;
        double stopBandDb;
    };

    const CascadeCase cascades[] { { "input", makeInputCascade, -14.0, -43.0 },
                                   { "output", makeOutputCascade, -15.0, -53.0 } };

    // Whole-number rates let the tests place output m at exactly m * from / to with integer
    // arithmetic.
    struct Conversion
    {
        int64_t from;
        int64_t to;
    };

    // Whole-number ratios with few phases, and one (47999 -> 48000) with too many for a table of weights.
    const Conversion conversions[] { { 44100, 48000 }, { 48000, 44100 }, { 96000, 48000 },  { 48000, 96000 },
                                     { 22050, 48000 }, { 48000, 192000 }, { 48000, 8000 }, { 47999, 48000 } };

    // Noise plus a sine near the top of the narrower band, so that every weight shows in the output.
    std::vector<float> testInput (const Conversion& c, std::size_t length)
    {
        std::vector<float> x (length);
        uint32_t state = 12345;
        // For 44100 to 48000 this is 0.45 * 44100 = 19845 Hz, below half of either rate, so the
        // sine belongs to the band that both rates can carry.
        const double topFrequency = 0.45 * static_cast<double> (std::min (c.from, c.to));
        for (std::size_t n = 0; n < length; ++n)
        {
            // The unsigned product wraps at 32 bits, which is well defined and gives the same
            // noise on every run. The low bits of such a generator repeat quickly, so the top 24
            // are used: divided by 2^24 and shifted they lie in [-0.5, 0.5). After scaling, noise
            // and sine together stay within 0.25 + 0.4 = 0.65.
            state = state * 1664525u + 1013904223u;
            const double noise = static_cast<double> (state >> 8) / static_cast<double> (1u << 24) - 0.5;
            x[n] = static_cast<float> (0.5 * noise) + test::sine (topFrequency, static_cast<double> (c.from), n, 0.4);
        }
        return x;
    }

    // Output m lies at input time m * from / to. Its value is the mean of the inputs within the kernel's
    // half-width of that time, weighted by the linearly interpolated kernel table, inputs before the first
    // counting as zeros.
    double directOutput (const std::vector<float>& x, const Conversion& c, int64_t m)
    {
        const auto& table = kaiserSincTable();
        const int64_t halfWidth = resamplerHalfWidth (static_cast<double> (c.from), static_cast<double> (c.to));
        // When the rate goes down, the kernel is stretched to cut at the lower band. From 96000 to
        // 48000 the ratio is 0.5, so each input sample moves half as far through the table and
        // more inputs fall under the kernel. When the rate goes up the ratio is held at 1.
        const double pointsPerSample = std::min (static_cast<double> (c.to) / static_cast<double> (c.from), 1.0)
                                       * kaiserSincPointsPerCrossing;
        // The division rounds down, so the true position may lie up to one sample later. The loop
        // therefore reaches one sample further on both sides and the distance check drops what
        // lies outside.
        const int64_t centre = m * c.from / c.to;
        double total = 0.0, sum = 0.0;
        for (int64_t i = centre - halfWidth - 1; i <= centre + halfWidth + 1; ++i)
        {
            // Distance in units of 1 / to of an input sample, which keeps it exact. For 44100 to
            // 48000, output 1 and input 1 are |48000 - 44100| = 3900 units apart, or 0.08125
            // samples.
            const int64_t ticksAway = std::abs (i * c.to - m * c.from);
            if (ticksAway > halfWidth * c.to)
                continue;
            const double u = static_cast<double> (ticksAway) / static_cast<double> (c.to) * pointsPerSample;
            const auto j = static_cast<std::size_t> (u);
            const double w = table[j] + static_cast<double> (table[j + 1] - table[j]) * (u - static_cast<double> (j));
            // The weight counts even where i is negative and no input exists. The first outputs
            // therefore rise as if silence came before the input, instead of being scaled up to
            // full level.
            sum += w;
            if (i >= 0)
                total += w * x[(std::size_t) i];
        }
        return total / sum;
    }
} // namespace

TEST (Cascades, UnityGainAtDc)
{
    // At DC every delay term equals one, so a section's gain is the sum of its b coefficients over
    // one plus the sum of its a coefficients. Testing each section separately also catches gains
    // that would cancel across the cascade.
    for (const auto& c : cascades)
        for (const auto& s : c.make().sections)
            EXPECT_NEAR ((s.b0 + s.b1 + s.b2) / (1.0 + s.a1 + s.a2), 1.0, 1e-11) << c.name;
}

TEST (Cascades, PassBandIsFlatAndStopBandRejects)
{
    for (const auto& c : cascades)
    {
        for (double f : { 50.0, 1000.0, 5000.0, 8000.0, 10000.0, 10500.0 })
        {
            const double gain = cascadeGainDb (c.make(), f);
            EXPECT_GT (gain, -0.05) << c.name << " at " << f << " Hz";
            EXPECT_LT (gain, 0.75) << c.name << " at " << f << " Hz";
        }
        EXPECT_NEAR (cascadeGainDb (c.make(), 12000.0), c.at12kHzDb, 1.0) << c.name;
        for (double f : { 14000.0, 16000.0, 18000.0, 20000.0, 22000.0, 23900.0 })
            EXPECT_LT (cascadeGainDb (c.make(), f), c.stopBandDb) << c.name << " at " << f << " Hz";
    }
}

TEST (KaiserSinc, PeaksAtCentreAndVanishesAtZeroCrossingsAndEdge)
{
    const auto& t = kaiserSincTable();
    EXPECT_FLOAT_EQ (t[0], 1.0f);
    // A sinc is zero at every whole crossing except the centre, and crossing k lies at index k *
    // kaiserSincPointsPerCrossing. The small tolerance covers the rounding of sin near multiples
    // of pi.
    for (int crossing = 1; crossing < kaiserSincZeroCrossings; ++crossing)
        EXPECT_NEAR (t[(size_t) (crossing * kaiserSincPointsPerCrossing)], 0.0f, 1e-7f);
    // Interpolation reads entry j + 1 as well as j, so the table has to end in zeros for the
    // kernel to fade out without a step at its edge.
    for (size_t i = kaiserSincTableSize - 2; i < t.size(); ++i)
        EXPECT_EQ (t[i], 0.0f);
    // Equal addresses show that both calls refer to one shared table and not to copies.
    EXPECT_EQ (&t, &kaiserSincTable());
}

TEST (Resampler, GainAtDcIsExactlyOne)
{
    const std::pair<double, double> rates[] { { 44100, 48000 }, { 48000, 44100 }, { 96000, 48000 },
                                              { 48000, 96000 }, { 8000, 48000 },  { 48000, 8000 },
                                              { 22050, 48000 }, { 48000, 384000 } };
    for (auto [from, to] : rates)
    {
        Resampler<2> resampler;
        // 0.5 and -0.25 are exact in binary, so an exact comparison is meaningful, and their
        // different values would reveal swapped channels. The first 400 outputs are skipped
        // because their windows may still include the silence before the input. Even 48000 to 8000
        // makes about 4000 / 6 = 666 outputs, enough to leave some to test.
        resampler.setUp (from, to);
        int produced = 0, exact = 0;
        for (int n = 0; n < 4000; ++n)
            resampler.push ({ 0.5f, -0.25f }, [&] (Resampler<2>::Frame y) {
                if (++produced > 400)
                    exact += y[0] == 0.5f && y[1] == -0.25f ? 1 : 0;
            });
        EXPECT_GT (produced, 400) << from << " -> " << to;
        EXPECT_EQ (exact, produced - 400) << from << " -> " << to;
    }
}

TEST (Resampler, ProducesOutputAtTheRateRatio)
{
    Resampler<1> resampler;
    resampler.setUp (44100, 48000);
    int produced = 0;
    for (int n = 0; n < 44100; ++n)
        resampler.push ({ 0.0f }, [&] (Resampler<1>::Frame) { ++produced; });
    // The count falls a little short of 48000 because the last outputs still wait for inputs half
    // a kernel ahead of them.
    EXPECT_NEAR (produced, 48000, 20);
}

TEST (Resampler, MatchesTheKernelAtEveryExactOutputPosition)
{
    for (const auto& c : conversions)
    {
        // The integer quotient lengthens the input when the rate goes down. From 48000 to 8000 it
        // is 6, so 180000 inputs give about 30000 outputs; from 44100 to 48000 it is 0 and max
        // raises it to 1. Each conversion thus passes the check for more than 25000 outputs.
        const auto x = testInput (c, (std::size_t) (30000 * std::max<int64_t> (1, c.from / c.to)));
        Resampler<1> mono;
        Resampler<2> stereo;
        mono.setUp (static_cast<double> (c.from), static_cast<double> (c.to));
        stereo.setUp (static_cast<double> (c.from), static_cast<double> (c.to));
        for (int n = 0; n < 1000; ++n) // a reset must leave nothing of this behind
        {
            mono.push ({ 1.0f }, [] (Resampler<1>::Frame) {});
            stereo.push ({ 1.0f, 1.0f }, [] (Resampler<2>::Frame) {});
        }
        mono.reset();
        stereo.reset();
        std::vector<float> monoOut;
        std::vector<Resampler<2>::Frame> stereoOut;
        for (float v : x)
        {
            mono.push ({ v }, [&] (Resampler<1>::Frame y) { monoOut.push_back (y[0]); });
            // The second channel is the first times -0.5, so its error is found below by adding
            // half the expected value. Mixing up the channels would show at once.
            stereo.push ({ v, -0.5f * v }, [&] (Resampler<2>::Frame y) { stereoOut.push_back (y); });
        }
        ASSERT_GT (stereoOut.size(), 25000u) << c.from << " -> " << c.to;
        ASSERT_EQ (monoOut.size(), stereoOut.size()) << c.from << " -> " << c.to;
        double worst = 0.0;
        for (std::size_t m = 0; m < stereoOut.size(); ++m)
        {
            // The index m serves as the output's position, which holds only if reset makes the
            // next output number 0 at input time 0.
            const double expected = directOutput (x, c, (int64_t) m);
            worst = std::max ({ worst, std::abs (monoOut[m] - expected), std::abs (stereoOut[m][0] - expected),
                                std::abs (stereoOut[m][1] + 0.5 * expected) });
        }
        EXPECT_LT (worst, 1e-6) << c.from << " -> " << c.to;
    }
}

TEST (Resampler, DeliversEachOutputOnceTheKernelHasReachedPastIt)
{
    constexpr int64_t seconds = 10;
    for (const auto& c : conversions)
    {
        Resampler<1> resampler;
        resampler.setUp (static_cast<double> (c.from), static_cast<double> (c.to));
        const int64_t halfWidth = resamplerHalfWidth (static_cast<double> (c.from), static_cast<double> (c.to));
        int64_t produced = 0;
        // Ten seconds of input give a position that drifts time to run ahead or fall behind by a
        // whole output.
        for (int64_t n = 0; n < seconds * c.from; ++n)
        {
            resampler.push ({ 0.0f }, [&] (Resampler<1>::Frame) { ++produced; });
            // outputs m = 0, 1, ... at input times m * from / to, each once input n reaches halfWidth past it
            const int64_t ready = n >= halfWidth ? (n - halfWidth) * c.to / c.from + 1 : 0;
            // From 48000 to 96000, one input past halfWidth gives 1 * 2 + 1 = 3 outputs, at input
            // times 0, 0.5 and 1. The separate case for earlier inputs is needed because integer
            // division rounds toward zero: at 48000 to 8000, n = halfWidth - 1 would give -1 / 6 +
            // 1 = 1.
            if (produced != ready)
            {
                ADD_FAILURE() << c.from << " -> " << c.to << ": " << produced << " outputs after input " << n
                              << ", expected " << ready;
                break;
            }
        }
    }
}

// Tasks of every length a conversion forms, with the tails that do not fill four lanes, in batches
// that fill the side-by-side groups and leave some over, laid out as the conversions form them: each
// with its own weights and samples, in pairs over the same samples, all over one row of weights (down
// by a whole number), and pairs over the same samples with two rows in turn (up by two). The widths
// that add each lane in order agree to the bit; the fused one within rounding, and gives each task in
// a batch what it gives that task alone.
TEST (WeightedSums, EveryRegisterWidthAddsEachLaneAndABatchSumsEachTaskAsAlone)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    std::vector<double> weights (4096), samples (4096);
    for (std::size_t i = 0; i < weights.size(); ++i)
    {
        weights[i] = value (random);
        samples[i] = value (random) * 1e-3;
    }

    enum class Layout
    {
        own,
        pairedSamples,
        sharedWeights,
        alternatingWeights
    };
    // The flag says whether this processor has the instructions the function needs. Calling one
    // without them would stop the program with an illegal instruction, so such widths are skipped.
    const std::pair<RunningSumsFunction, bool> exactWidths[] { { runningSumsNarrow, true },
                                                               { runningSumsWide, __builtin_cpu_supports ("avx") },
                                                               { runningSumsAvx512, __builtin_cpu_supports ("avx512vl") } };
    const bool fused = __builtin_cpu_supports ("avx512vl");

    for (const auto layout : { Layout::own, Layout::pairedSamples, Layout::sharedWeights, Layout::alternatingWeights })
    {
        for (std::size_t count = 1; count <= 17; ++count)
        {
            std::vector<WeightedSumTask> tasks;
            for (std::size_t t = 0; t < count; ++t)
            {
                const bool pairs = layout == Layout::pairedSamples || layout == Layout::alternatingWeights;
                const std::size_t window = pairs ? t / 2 : t;
                const std::size_t row = layout == Layout::sharedWeights ? 0 : (layout == Layout::alternatingWeights ? t % 2 : t);
                // Steps of 3 take the tails through every remainder: a batch of 4 has lengths 49,
                // 52, 55 and 58, which leave 1, 0, 3 and 2 over. With shared weights the whole
                // batch has one length, and with alternating weights the two rows differ by one;
                // there the batch size shifts the tail.
                const std::size_t length = layout == Layout::own || layout == Layout::pairedSamples ? 45 + 3 * t + count : 46 + row + count;
                tasks.push_back ({ weights.data() + 97 * row, samples.data() + 13 * window + 5, length });
            }

            std::vector<RunningSums> expected (count), bound (count);
            for (std::size_t t = 0; t < count; ++t)
                for (std::size_t k = 0; k < tasks[t].length; ++k)
                {
                    // Element k belongs to lane k % 4, and each lane adds its products in rising
                    // k, the order that exact equality depends on. The bound is 2^-46, or 128
                    // rounding units of 2^-53, times the sum of the magnitudes. The longest task
                    // has 45 + 48 + 17 = 110 elements, at most 28 per lane, so rounding in both
                    // sums fits within it.
                    const double product = tasks[t].weights[k] * tasks[t].samples[k];
                    expected[t][k % 4] += product;
                    bound[t][k % 4] += std::abs (product) * 0x1p-46;
                }
            const auto where = [&] (std::size_t t) {
                return "layout " + std::to_string (static_cast<int> (layout)) + ", batch of " + std::to_string (count)
                       + ", task " + std::to_string (t);
            };

            for (const auto& [sumsOf, runs] : exactWidths)
            {
                if (! runs)
                    continue;
                std::vector<RunningSums> sums (count);
                sumsOf (tasks.data(), sums.data(), count);
                for (std::size_t t = 0; t < count; ++t)
                    EXPECT_EQ (sums[t], expected[t]) << where (t);
            }

            if (! fused)
                continue;
            std::vector<RunningSums> sums (count);
            runningSumsFused (tasks.data(), sums.data(), count);
            for (std::size_t t = 0; t < count; ++t)
            {
                RunningSums alone;
                runningSumsFused (&tasks[t], &alone, 1);
                // A fused multiply-add rounds once where the plain loop rounds twice, so the loop
                // gives only a near match. Against itself the function must agree to the bit,
                // whatever group a task lands in.
                EXPECT_EQ (sums[t], alone) << "fused, " << where (t);
                for (std::size_t l = 0; l < 4; ++l)
                    EXPECT_NEAR (sums[t][l], expected[t][l], bound[t][l]) << "fused, lane " << l << ", " << where (t);
            }
        }
    }
}

// A block pushed at once delivers the outputs of the same frames pushed one at a time.
TEST (Resampler, ABlockDeliversWhatItsFramesDoOneAtATime)
{
    for (const auto& c : conversions)
    {
        constexpr int block = 700;
        Resampler<2> single, blocked;
        single.setUp (static_cast<double> (c.from), static_cast<double> (c.to));
        blocked.setUp (static_cast<double> (c.from), static_cast<double> (c.to));
        // Five blocks in a row make the resampler carry its history and position across block
        // borders. From 48000 to 8000 a block of 700 is worth 116.67 outputs, so a border can fall
        // between two outputs.
        const auto input = test::noise (5 * block, 11, 1.0f);
        const auto frameAt = [&input] (std::size_t n) { return Resampler<2>::Frame { input[n], -0.5f * input[n] }; };

        std::vector<Resampler<2>::Frame> expected, actual;
        for (std::size_t n = 0; n < input.size(); ++n)
            single.push (frameAt (n), [&] (Resampler<2>::Frame y) { expected.push_back (y); });
        for (std::size_t start = 0; start < input.size(); start += block)
            blocked.pushBlock (
                block, [&] (int i) { return frameAt (start + (std::size_t) i); },
                [&] (Resampler<2>::Frame y) { actual.push_back (y); });
        EXPECT_EQ (actual, expected) << c.from << " -> " << c.to;
    }
}

TEST (ResamplingLatency, MatchesTheConverterKernels)
{
    // The same pairs appear in the machine's latency test, which reads them through a prepared
    // machine, so a kernel width change affects both lists.
    const std::pair<double, int> cases[] { { 22050, 29 }, { 44100, 29 }, { 48000, 0 },
                                           { 88200, 50 }, { 96000, 52 }, { 192000, 100 } };
    for (auto [rate, latency] : cases)
        EXPECT_EQ (resamplingLatency (rate), latency) << rate;
}
} // namespace halyard

#include "TestSignals.h"
#include "machine/Biquad.h"
#include "machine/KaiserSincTable.h"
#include "machine/OutputFifo.h"
#include "machine/Resampler.h"

#include <gtest/gtest.h>

namespace halyard
{
namespace
{
    double cascadeGainDb (BiquadCascade cascade, double frequency)
    {
        constexpr std::size_t settle = 4800, measure = 9600;
        std::vector<float> out;
        for (std::size_t n = 0; n < settle + measure; ++n)
            out.push_back (static_cast<float> (cascade.process (test::sine (frequency, coreRate, n))));
        return test::decibels (test::rms (out, settle, out.size()) * std::sqrt (2.0));
    }

    struct CascadeCase
    {
        const char* name;
        BiquadCascade (*make)() noexcept;
        double at12kHzDb;
        double stopBandDb;
    };

    const CascadeCase cascades[] { { "input", makeInputCascade, -14.0, -43.0 },
                                   { "output", makeOutputCascade, -15.0, -53.0 } };
} // namespace

TEST (Cascades, UnityGainAtDc)
{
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
    for (int crossing = 1; crossing < kaiserSincZeroCrossings; ++crossing)
        EXPECT_NEAR (t[(size_t) (crossing * kaiserSincPointsPerCrossing)], 0.0f, 1e-7f);
    for (size_t i = kaiserSincTableSize - 2; i < t.size(); ++i)
        EXPECT_EQ (t[i], 0.0f);
    EXPECT_EQ (&t, &kaiserSincTable());
}

TEST (Resampler, GainAtDcIsExactlyOne)
{
    const std::pair<double, double> conversions[] { { 44100, 48000 }, { 48000, 44100 }, { 96000, 48000 },
                                                    { 48000, 96000 }, { 8000, 48000 },  { 48000, 8000 },
                                                    { 22050, 48000 }, { 48000, 384000 } };
    for (auto [from, to] : conversions)
    {
        Resampler<2> resampler;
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
    EXPECT_NEAR (produced, 48000, 20);
}

TEST (ResamplingLatency, MatchesTheConverterKernels)
{
    const std::pair<double, int> cases[] { { 22050, 29 }, { 44100, 29 }, { 48000, 0 },
                                           { 88200, 50 }, { 96000, 52 }, { 192000, 100 } };
    for (auto [rate, latency] : cases)
        EXPECT_EQ (resamplingLatency (rate), latency) << rate;
}
} // namespace halyard

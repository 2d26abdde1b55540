/*
 * Checks that a machine run at host rates other than the core rate keeps its timing and level and
 * can start over. The machine at coreRate is the yardstick: the impulse peak found there is scaled
 * to each host rate, and the tone level there is the 0 dB reference. Each rate gets a freshly
 * prepared machine with the same delay settings, so only the rate differs.
 */
#include "MachineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace halyard
{
using namespace test;

namespace
{
    // Where an impulse through the machine peaks, at the core rate, in host samples.
    std::size_t impulsePeakAtCoreRate()
    {
        auto machine = preparedMachine (coreRate, delaySettings());
        return indexOfPeak (render (*machine, 200, impulse).left);
    }
} // namespace

TEST (MachineRates, ImpulseArrivesAfterTheReportedLatency)
{
    const std::pair<double, int> cases[] { { 22050, 29 }, { 44100, 29 }, { 48000, 0 },
                                           { 88200, 50 }, { 96000, 52 }, { 192000, 100 } };
    const double peakAtCore = static_cast<double> (impulsePeakAtCoreRate());
    for (auto [rate, latency] : cases)
    {
        auto machine = preparedMachine (rate, delaySettings());
        EXPECT_EQ (machine->resamplingLatency(), latency) << rate;

        const auto out = render (*machine, 2000, impulse);
        EXPECT_EQ (firstNonZero (out.left), static_cast<std::size_t> (latency)) << "silent until the FIFO is read, " << rate;
        // The latency is already in host samples, while the core peak has to be converted to them.
        // At 96000 Hz a core peak at sample p is expected at 52 + p * 96000 / coreRate, give or
        // take one sample.
        const double expectedPeak = latency + peakAtCore * rate / coreRate;
        EXPECT_NEAR (static_cast<double> (indexOfPeak (out.left)), expectedPeak, 1.0) << rate;
    }
}

TEST (MachineRates, EveryHostRateFrom8kTo384kCarriesASteadyTone)
{
    constexpr double frequency = 500.0;
    auto levelAt = [] (double rate, double& worstWindowDeviationDb) {
        auto machine = preparedMachine (rate, delaySettings());
        const auto n = static_cast<std::size_t> (rate * 0.6);
        const auto out = render (*machine, n, [rate] (std::size_t i) { return sine (frequency, rate, i, 0.5); }).left;
        // A 20 ms window holds about ten cycles of the 500 Hz tone, so its level hardly depends on
        // where it starts. Leaving out the first 0.2 s skips the onset and leaves 0.4 s, or about
        // 20 windows.
        const auto window = static_cast<std::size_t> (rate * 0.02);
        const auto begin = static_cast<std::size_t> (rate * 0.2);
        const double level = rms (out, begin, n);
        worstWindowDeviationDb = 0.0;
        for (std::size_t w = begin; w + window <= n; w += window)
            worstWindowDeviationDb = std::max (worstWindowDeviationDb, std::abs (decibels (rms (out, w, w + window) / level)));
        for (float x : out)
            EXPECT_TRUE (std::isfinite (x)) << rate;
        return level;
    };

    double unused = 0.0;
    const double reference = levelAt (coreRate, unused);
    for (double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 47999.5, 48000.5, 64000.0, 88200.0,
                         96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        double deviation = 0.0;
        EXPECT_NEAR (decibels (levelAt (rate, deviation) / reference), 0.0, 0.1) << rate;
        EXPECT_LT (deviation, 0.05) << "no dropouts at " << rate;
    }
}

TEST (MachineRates, ResetRestartsTheConversionFromSilence)
{
    auto machine = preparedMachine (44100, delaySettings());
    const auto first = render (*machine, 500, impulse);
    // After 500 + 333 = 833 samples the 44100 to 48000 ratio, 147:160, stands 98 inputs into a
    // cycle, so reset has to restore the position as well as clear old samples.
    render (*machine, 333, [] (std::size_t i) { return sine (300.0, 44100, i); });
    machine->reset();
    const auto second = render (*machine, 500, impulse);
    EXPECT_EQ (first.left, second.left);
    EXPECT_EQ (first.right, second.right);
}
} // namespace halyard

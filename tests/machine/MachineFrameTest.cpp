/*
 * Tests the whole machine from host input to stereo output: mix gains, bad input, lever changes,
 * program and output switches, meters, and block against single-sample processing. Many tests
 * render two machines on the same signal and compare them exactly, which works because the noise
 * is seeded and the render helper appends to its result, so a render can be split where a setting
 * changes. At the core rate a program tick spans two host samples, hence the factors of 2.
 */
#include "MachineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace halyard
{
using namespace test;

namespace
{
    std::vector<float> noise (std::size_t n, float amplitude = 0.3f)
    {
        // The fixed seed gives the same samples in each run, so a failure can be repeated.
        std::mt19937 random (11);
        std::uniform_real_distribution<float> value (-amplitude, amplitude);
        std::vector<float> x (n);
        for (auto& v : x)
            v = value (random);
        return x;
    }
} // namespace

TEST (MachineMix, WetAndDryFollowTheMixLawWetOnlyAndBypass)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float mix;
        bool wetonly, active;
        float wet, dry;
    };
    // Between tenths the law is linear: 0.4 gives 0.105 and 0.5 gives 0.15, so 0.458832 lies
    // 0.58832 of the way and gives about 0.1315 wet. NaN counts as 0 and the infinities as the
    // nearest end. Wet-only overrides the mix, and an inactive machine overrides both.
    const Case cases[] {
        { 0.0f, false, true, 0.0f, 1.0f },   { 0.5f, false, true, 0.15f, 0.85f },  { 1.0f, false, true, 1.0f, 0.0f },
        { 0.458832f, false, true, 0.105f + 0.045f * 0.58832f, 1.0f - (0.105f + 0.045f * 0.58832f) },
        { 0.95f, false, true, 0.807f, 0.193f }, { 1.7f, false, true, 1.0f, 0.0f }, { -0.2f, false, true, 0.0f, 1.0f },
        { std::nanf (""), false, true, 0.0f, 1.0f }, { inf, false, true, 1.0f, 0.0f }, { -inf, false, true, 0.0f, 1.0f },
        { 0.5f, true, true, 1.0f, 0.0f },     { 0.5f, true, false, 0.0f, 1.0f },  { 0.5f, false, false, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        auto s = delaySettings();
        s.mix = c.mix;
        s.wetonly = c.wetonly;
        s.active = c.active;
        auto machine = preparedMachine (44100, s);
        // Read before any sample is processed: settings made by then must already be in force,
        // without a ramp.
        EXPECT_NEAR (machine->wetGain(), c.wet, 1e-6f) << c.mix << " " << c.wetonly << " " << c.active;
        EXPECT_NEAR (machine->dryGain(), c.dry, 1e-6f) << c.mix << " " << c.wetonly << " " << c.active;
    }
}

TEST (MachineMix, ChangesAfterTheFirstSampleRampOver50ms)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto s = delaySettings();
        s.mix = 0.0f;
        auto machine = preparedMachine (rate, s);
        // Some samples must have passed before the change, or the gains would jump to it.
        render (*machine, 10, silence);
        s.mix = 1.0f;
        machine->applySettings (s);

        // At 44100 Hz the ramp is 2205 samples, rendered as 1102, 1102 and 1. The gain must still
        // be below 1 after the second part and exactly 1 after the last sample.
        const auto rampSamples = static_cast<std::size_t> (rate * 0.05);
        render (*machine, rampSamples / 2, silence);
        EXPECT_NEAR (machine->wetGain(), 0.5f, 0.001f) << rate;
        EXPECT_NEAR (machine->wetGain() + machine->dryGain(), 1.0f, 1e-4f) << rate;
        render (*machine, rampSamples - rampSamples / 2 - 1, silence);
        EXPECT_LT (machine->wetGain(), 1.0f) << rate;
        render (*machine, 1, silence);
        EXPECT_EQ (machine->wetGain(), 1.0f) << rate;
        EXPECT_EQ (machine->dryGain(), 0.0f) << rate;

        machine->reset();
        s.mix = 0.0f;
        machine->applySettings (s);
        EXPECT_EQ (machine->wetGain(), 0.0f) << "after a reset a change jumps, " << rate;
    }
}

TEST (MachineFailures, NonFiniteInputReadsAsSilence)
{
    const auto signal = noise (3000);
    auto input = signal;
    auto zeroed = signal;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The neighbouring infinities of opposite sign would add up to NaN if they got past the input
    // check.
    for (auto [at, value] : { std::pair { 100, nan }, { 700, inf }, { 701, -inf }, { 1500, nan } })
    {
        input[(std::size_t) at] = value;
        zeroed[(std::size_t) at] = 0.0f;
    }
    for (double rate : { 44100.0, 48000.0 })
    {
        auto a = preparedMachine (rate, delaySettings());
        auto b = preparedMachine (rate, delaySettings());
        const auto withNonFinite = render (*a, input.size(), [&] (std::size_t n) { return input[n]; });
        const auto withZeros = render (*b, zeroed.size(), [&] (std::size_t n) { return zeroed[n]; });
        // Exact equality also shows that the sound already in the delay lines survives. A reset
        // would erase it and make the outputs differ.
        EXPECT_EQ (withNonFinite.left, withZeros.left) << "no reset either, " << rate;
        EXPECT_EQ (withNonFinite.right, withZeros.right) << rate;
    }
}

TEST (MachineFailures, AnOverloadThatTurnsNonFiniteIsSilencedAndResetsWithin512Samples)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        auto s = delaySettings();
        s.ldelay = 10; // without a reset, the overload would come back 1219 ticks later
        auto overloaded = preparedMachine (rate, s);
        // Eight samples at the largest float are finite, so they pass as valid input and overflow
        // only in the arithmetic behind it.
        const auto burst = render (*overloaded, 512, [] (std::size_t n) {
            return n >= 100 && n < 108 ? std::numeric_limits<float>::max() : 0.0f;
        });
        for (float x : burst.left)
            ASSERT_TRUE (std::isfinite (x)) << rate;

        // This machine never saw the burst. Matching it to the bit means that the overloaded one
        // has lost its line contents, filter state and tick phase by sample 512.
        auto fresh = preparedMachine (rate, s);
        const auto sig = noise (6000);
        const auto afterOverload = render (*overloaded, sig.size(), [&] (std::size_t n) { return sig[n]; });
        const auto clean = render (*fresh, sig.size(), [&] (std::size_t n) { return sig[n]; });
        EXPECT_EQ (afterOverload.left, clean.left) << rate;
        EXPECT_EQ (afterOverload.right, clean.right) << rate;
    }
}

TEST (MachineLevers, OutOfRangeProgramActsAsTheNearest)
{
    const std::pair<int32_t, int> cases[] { { -3, 0 }, { 0, 0 }, { 4, 4 }, { 5, 5 }, { 9, 5 } };
    for (auto [program, expected] : cases)
    {
        auto s = delaySettings();
        s.program = program;
        EXPECT_EQ (preparedMachine (48000, s)->currentProgram(), expected) << program;
    }
}

// The first host sample whose output differs from an unchanged machine's: the tick after a crossfade
// starts (its first tick still reads the old tap alone), at two host samples per tick.
TEST (MachineLevers, ChangesStartAtTheirPhaseOfThe100msCycle)
{
    struct Case
    {
        const char* lever;
        void (*change) (MachineSettings&);
        std::size_t editSample;
        std::size_t startTick;
    };
    // An edit at sample 3120 is still in time for tick 1560, while one at 3122 comes a tick late
    // and waits a full cycle of 2400 ticks. A start tick of 0 marks a change that must not be
    // heard.
    const Case cases[] {
        { "left", [] (MachineSettings& s) { s.ldelay = 20; }, 100, 1560 },
        { "left", [] (MachineSettings& s) { s.ldelay = 20; }, 3120, 1560 },
        { "left", [] (MachineSettings& s) { s.ldelay = 20; }, 3122, 1560 + 2400 },
        { "right", [] (MachineSettings& s) { s.rdelay = 20; }, 100, 360 },
        { "echo on Delay: no audible change", [] (MachineSettings& s) { s.echo = 20; }, 100, 0 },
        { "predelay", [] (MachineSettings& s) { s.predelay = 1; }, 100, 1560 + 1200 },
    };
    const auto sig = noise (12000);
    for (const auto& c : cases)
    {
        auto changed = preparedMachine (coreRate, delaySettings());
        auto unchanged = preparedMachine (coreRate, delaySettings());
        Rendered a, b;
        render (*changed, c.editSample, [&] (std::size_t n) { return sig[n]; }, a);
        auto s = delaySettings();
        c.change (s);
        changed->applySettings (s);
        // The render index starts at 0 again, so the offset carries the input on where the first
        // part stopped.
        render (*changed, sig.size() - c.editSample, [&] (std::size_t n) { return sig[n + c.editSample]; }, a);
        render (*unchanged, sig.size(), [&] (std::size_t n) { return sig[n]; }, b);

        std::size_t firstDifference = 0;
        while (firstDifference < sig.size() && a.left[firstDifference] == b.left[firstDifference]
               && a.right[firstDifference] == b.right[firstDifference])
            ++firstDifference;
        // For start tick 1560 the first difference is due at host sample 3122. With no difference
        // expected, the search runs to the end of the signal.
        const std::size_t expected = c.startTick == 0 ? sig.size() : 2 * (c.startTick + 1);
        EXPECT_EQ (firstDifference, expected) << c.lever << " edited at " << c.editSample;
    }
}

TEST (MachineProgramSwitch, FadesOutStartsEmptyAndFadesIn)
{
    constexpr std::size_t switchAt = 20000; // host samples at 48 kHz: two per tick
    constexpr double frequency = 1000.0;
    auto machine = preparedMachine (coreRate, delaySettings());
    const auto tone = [] (std::size_t n) { return sine (frequency, coreRate, n, 0.5); };
    Rendered out;
    render (*machine, switchAt, tone, out);
    machine->applySettings (echoSettings (0, 0));
    // Zero means not seen yet, which cannot clash with a real position because the search starts
    // at 20000.
    std::size_t switchedAt = 0;
    for (std::size_t n = switchAt; n < switchAt + 16000; ++n)
    {
        // One sample at a time, so that the program can be asked for after each and the moment of
        // the switch is caught.
        render (*machine, 1, [&] (std::size_t) { return tone (n); }, out);
        if (switchedAt == 0 && machine->currentProgram() == static_cast<int> (ProgramId::echo))
            switchedAt = n;
    }
    EXPECT_NEAR (static_cast<double> (switchedAt - switchAt), 2400.0, 4.0) << "old program fades out over 1200 ticks";

    const auto& x = out.left;
    // The window of 96 samples holds two whole periods of the 1 kHz tone, so the level does not
    // depend on the phase. The fade is linear over 1200 ticks, which leaves 0.75 after 300.
    const auto levelAt = [&] (std::size_t tick) { return rms (x, switchAt + 2 * tick - 48, switchAt + 2 * tick + 48); };
    const double before = rms (x, switchAt - 4800, switchAt);
    EXPECT_NEAR (levelAt (300) / before, 0.75, 0.02);
    EXPECT_NEAR (levelAt (600) / before, 0.5, 0.02);
    EXPECT_NEAR (levelAt (900) / before, 0.25, 0.02);
    EXPECT_LT (decibels (rms (x, switchAt + 2 * 1210, switchAt + 2 * (1200 + 650)) / before), -80.0)
        << "the Echo starts from empty lines: nothing until its 653-tick input tap";

    // The new program is silent until its input tap, so the rise is timed from tick 1853 after the
    // switch request.
    const std::size_t fadeInStart = switchAt + 2 * (1200 + 653);
    // Begins 1400 ticks in, after the 1200-tick fade has ended, to get the full level as
    // reference.
    const double steady = rms (x, fadeInStart + 2 * 1400, fadeInStart + 2 * 2600);
    EXPECT_NEAR (rms (x, fadeInStart + 2 * 600 - 48, fadeInStart + 2 * 600 + 48) / steady, 0.5, 0.03);
    EXPECT_NEAR (rms (x, fadeInStart + 2 * 1100 - 48, fadeInStart + 2 * 1100 + 48) / steady, 1100.0 / 1200.0, 0.03);
}

TEST (MachineOutputs, FrontToRearGlidesOver1200Ticks)
{
    // The right tap (121 ticks) is half a period behind the left one (0 ticks), so the REAR pair's mean
    // of the two cancels: the left output fades from the tone to silence as the blend moves.
    const double frequency = 24000.0 / 242.0;
    auto s = delaySettings();
    s.rdelay = 1;
    auto machine = preparedMachine (coreRate, s);
    const auto tone = [&] (std::size_t n) { return sine (frequency, coreRate, n, 0.5); };
    constexpr std::size_t switchAt = 24000;
    Rendered out;
    render (*machine, switchAt, tone, out);
    s.outputs = 0;
    machine->applySettings (s);
    // The offset keeps the tone in phase across the switch; a jump would add a click to the
    // measured levels.
    render (*machine, 8000, [&] (std::size_t n) { return tone (n + switchAt); }, out);

    const std::size_t period = 484; // host samples
    const double front = rms (out.left, switchAt - 4 * period, switchAt);
    // Measures one whole period around the tick, relative to the front level. After 300 of 1200
    // ticks three quarters of the front signal remain and the rear mean adds nothing, which gives
    // 0.75.
    const auto levelAtTick = [&] (std::size_t tick) {
        const std::size_t centre = switchAt + 2 * tick;
        return rms (out.left, centre - period / 2, centre + period / 2) / front;
    };
    EXPECT_NEAR (levelAtTick (300), 0.75, 0.03);
    EXPECT_NEAR (levelAtTick (600), 0.5, 0.03);
    EXPECT_NEAR (levelAtTick (900), 0.25, 0.03);
    EXPECT_LT (decibels (rms (out.left, switchAt + 2 * 1200 + 100, out.left.size()) / front), -55.0)
        << "only the DC blockers' slow tail remains";
}

TEST (MachineConverter, ClipPointIsLowerForHighFrequencies)
{
    // Bisection that keeps low at an amplitude that did not clip and high at one that did.
    // Fourteen halvings narrow the range of 1.95 to about 0.0001. Each step needs a new machine,
    // since clips and filter state would carry over to the next amplitude.
    const auto clipPoint = [] (double frequency) {
        double low = 0.05, high = 2.0;
        for (int i = 0; i < 14; ++i)
        {
            const double amplitude = 0.5 * (low + high);
            auto machine = preparedMachine (coreRate, delaySettings());
            render (*machine, 4800, [&] (std::size_t n) { return sine (frequency, coreRate, n, amplitude); });
            (machine->takeClipCount() > 0 ? high : low) = amplitude;
        }
        return low;
    };
    // At 10 kHz the emphasis raises the tone about 3.3 times, so it reaches the clip level at
    // roughly 0.3 of full scale.
    EXPECT_NEAR (clipPoint (10000.0), 0.3, 0.02);
    EXPECT_NEAR (clipPoint (1000.0), 1.0, 0.03);
}

TEST (MachineConverter, MetersReadInputLevelAndClipsOncePerRead)
{
    auto machine = preparedMachine (44100, delaySettings());
    render (*machine, 4410, [] (std::size_t n) { return sine (1000.0, 44100, n, 0.5); });
    // Emphasis lifts 1 kHz by only 1.042, so half scale reads about 0.498 of the clip level.
    EXPECT_NEAR (machine->takeInputPeak() / Machine::converterClipLevel, 0.5 * 1.042 / 1.04607, 0.02);
    EXPECT_EQ (machine->takeClipCount(), 0);
    // The read above has emptied the meter, so the next reading covers the 10 kHz tone alone.
    EXPECT_EQ (machine->takeInputPeak(), 0.0);

    render (*machine, 4410, [] (std::size_t n) { return sine (10000.0, 44100, n, 0.6); });
    EXPECT_GT (machine->takeInputPeak() / Machine::converterClipLevel, 1.5);
    EXPECT_GT (machine->takeClipCount(), 500);
    EXPECT_EQ (machine->takeClipCount(), 0);
}

TEST (MachineConverter, HissOnlyWithTheNoiseSwitch)
{
    for (int32_t noiseOn : { 0, 1 })
    {
        auto s = delaySettings();
        s.noise = noiseOn;
        auto machine = preparedMachine (coreRate, s);
        const auto out = render (*machine, 48000, silence);
        // The first half is left out so that the start-up does not count. With the switch off the
        // level must be exactly zero, not just low.
        const double level = rms (out.left, 24000, out.left.size());
        if (noiseOn == 0)
            EXPECT_EQ (level, 0.0);
        else
            EXPECT_NEAR (decibels (level), -95.0, 3.0);
    }
}

// The largest difference between two renders, as a share of the first one's peak.
static double differenceOverPeak (const Rendered& expected, const Rendered& actual)
{
    // One peak serves both channels, so a quiet side is judged against the louder one. If the
    // expected render is silent, the plain difference is returned instead of dividing by zero.
    double peak = 0.0, difference = 0.0;
    for (const auto& [e, a] : { std::pair { &expected.left, &actual.left }, std::pair { &expected.right, &actual.right } })
        for (std::size_t n = 0; n < e->size(); ++n)
        {
            peak = std::max (peak, (double) std::abs ((*e)[n]));
            difference = std::max (difference, (double) std::abs ((*e)[n] - (*a)[n]));
        }
    return peak > 0.0 ? difference / peak : difference;
}

// The build for any x86-64 forms a block with the same arithmetic in the same order as sample by
// sample, to the bit; the build for newer processors fuses multiplications with additions, and stays
// within a millionth of the output's peak.
TEST (MachineBlocks, ABlockSoundsMovesItsGainsAndRecoversAsSampleBySample)
{
    for (const auto set : { Machine::InstructionSet::baseline, Machine::InstructionSet::fastest })
    {
        // Gains must match exactly for both instruction sets, but samples only for the baseline;
        // the fastest set is held to the tolerance at the end.
        const bool exact = set == Machine::InstructionSet::baseline;
        // The core rate itself, rates with weight tables up and down, and one that computes its weights.
        for (const double rate : { 48000.0, 44100.0, 96000.0, 22050.0, 44056.0 })
        {
            MachineSettings settings = programSettings (ProgramId::reverb);
            auto bySample = preparedMachine (rate, settings);
            auto byBlock = std::make_unique<Machine>();
            byBlock->applySettings (settings);
            byBlock->useInstructionSet (set);
            byBlock->prepare (rate);
            // At amplitude 2 the noise drives the converters well into clipping, so that path is
            // compared as well.
            auto input = noise (20000, 2.0f);
            // The NaN falls inside the block of 4096, which covers samples 1819 to 5914, and the
            // overload inside the long last block. Both must be handled in mid-block as they are
            // sample by sample.
            input[5000] = std::numeric_limits<float>::quiet_NaN();
            std::fill_n (input.begin() + 9000, 8, std::numeric_limits<float>::max()); // an overload that resets

            Rendered blocks { std::vector<float> (input.size()), std::vector<float> (input.size()) };
            std::vector<float> wet (input.size()), dry (input.size());
            // 1 + 7 + 300 + 511 = 819. Settings can change only between blocks, so this must equal
            // a block start, or the comparison in the loop would never apply the new mix.
            constexpr std::size_t mixChange = 819; // where the fourth block starts
            std::size_t start = 0;
            for (const int length : { 1, 7, 300, 511, 1000, 4096, 1, 2 })
            {
                if (start == mixChange)
                {
                    settings.mix = 0.3f;
                    byBlock->applySettings (settings);
                }
                byBlock->processBlock (input.data() + start, blocks.left.data() + start, blocks.right.data() + start,
                                       wet.data() + start, dry.data() + start, length);
                start += (std::size_t) length;
            }
            // Takes the remaining 14082 samples in one call, far longer than the blocks before.
            byBlock->processBlock (input.data() + start, blocks.left.data() + start, blocks.right.data() + start,
                                   wet.data() + start, dry.data() + start, (int) (input.size() - start));

            // A fresh copy, because the block run has already changed the mix in settings.
            MachineSettings replay = programSettings (ProgramId::reverb);
            Rendered samples;
            for (std::size_t n = 0; n < input.size(); ++n)
            {
                if (n == mixChange)
                {
                    replay.mix = 0.3f;
                    bySample->applySettings (replay);
                }
                render (*bySample, 1, [&input, n] (std::size_t) { return input[n]; }, samples);
                // The gains are read after each sample and compared with those the block wrote for
                // it, so a ramp that starts or ends one sample off is caught.
                ASSERT_EQ (bySample->wetGain(), wet[n]) << rate << " Hz, sample " << n;
                ASSERT_EQ (bySample->dryGain(), dry[n]) << rate << " Hz, sample " << n;
                if (exact)
                {
                    ASSERT_EQ (samples.left[n], blocks.left[n]) << rate << " Hz, sample " << n;
                    ASSERT_EQ (samples.right[n], blocks.right[n]) << rate << " Hz, sample " << n;
                }
            }
            EXPECT_LE (differenceOverPeak (samples, blocks), 1e-6) << rate << " Hz";
        }
    }
}

} // namespace halyard

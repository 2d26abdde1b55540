#include "MachineHarness.h"
#include "TestSignals.h"
#include "machine/SharedTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace halyard
{
using namespace test;

namespace
{
    constexpr int blockSize = 512;
    // Far below anything a machine can output, yet not digital silence: it keeps a machine awake.
    constexpr float keepAwake = 1.0e-30f;

    // A machine run block by block, as the effect runs it.
    struct BlockRunner
    {
        Machine& machine;
        std::vector<float> wetGains = std::vector<float> (blockSize), dryGains = std::vector<float> (blockSize);

        void run (const std::vector<float>& input, Rendered& out)
        {
            const auto start = out.left.size();
            out.left.resize (start + input.size());
            out.right.resize (start + input.size());
            for (std::size_t i = 0; i < input.size(); i += blockSize)
            {
                const auto n = static_cast<int> (std::min<std::size_t> (blockSize, input.size() - i));
                machine.processBlock (input.data() + i, out.left.data() + start + i, out.right.data() + start + i,
                                      wetGains.data(), dryGains.data(), n);
            }
        }
    };

    std::size_t samplesIn (double seconds, double rate) { return static_cast<std::size_t> (seconds * rate); }

    // Loud noise for a third of a second, then silence block by block until the machine sleeps (by
    // default at most a minute: Echo's longest repeats take 45 s to fall 120 dB); the samples of
    // silence it took, or 0 if it never slept.
    std::size_t burstThenSilenceUntilAsleep (Machine& machine, double rate, Rendered& out, double maxSeconds = 60.0)
    {
        BlockRunner runner { machine };
        runner.run (noise (samplesIn (0.35, rate), 7, 0.9f), out);
        const std::vector<float> silentBlock (blockSize, 0.0f);
        for (std::size_t silent = 0; silent < samplesIn (maxSeconds, rate); silent += blockSize)
        {
            if (machine.isAsleep())
                return silent;
            runner.run (silentBlock, out);
        }
        return 0;
    }

    MachineSettings longestTails (ProgramId program)
    {
        MachineSettings s = programSettings (program);
        s.predelay = 3;
        s.time = 15;
        s.lf = 3;
        s.hf = 3;
        s.ldelay = s.rdelay = 63;
        s.echo = 63;
        s.phase = 15;
        s.chorus = 3;
        return s;
    }

    const ProgramId everyProgram[] { ProgramId::reverb, ProgramId::delay, ProgramId::phase,
                                     ProgramId::chorus, ProgramId::echo, ProgramId::space };
    const double rates[] { 44100.0, 48000.0, 96000.0 };
} // namespace

// An awake twin, fed a signal 600 dB down instead of silence, shows what the sleeper's tail would
// have been: from the moment the sleeper stops, none of it may reach -120 dBFS.
TEST (MachineSleep, SleepsOnlyOnceNoTailSampleWouldReachMinus120Dbfs)
{
    for (double rate : rates)
        for (ProgramId program : everyProgram)
        {
            const auto trace = "program " + std::to_string (static_cast<int> (program)) + " at " + std::to_string (rate);
            auto sleeper = preparedMachine (rate, longestTails (program));
            Rendered slept;
            const auto silence = burstThenSilenceUntilAsleep (*sleeper, rate, slept);
            EXPECT_GT (silence, 0u) << trace;

            auto twin = preparedMachine (rate, longestTails (program));
            Rendered awake;
            BlockRunner twinRunner { *twin };
            twinRunner.run (noise (samplesIn (0.35, rate), 7, 0.9f), awake);
            twinRunner.run (std::vector<float> (silence + samplesIn (5.0, rate), keepAwake), awake);
            EXPECT_FALSE (twin->isAsleep()) << trace;

            const auto sleptAt = slept.left.size();
            EXPECT_GT (decibels (peakAbs (awake.left, 0, sleptAt)), -20.0) << "the burst was heard, " << trace;
            EXPECT_LT (decibels (peakAbs (awake.left, sleptAt, awake.left.size())), -120.0) << trace;
            EXPECT_LT (decibels (peakAbs (awake.right, sleptAt, awake.right.size())), -120.0) << trace;

            BlockRunner sleeperRunner { *sleeper };
            sleeperRunner.run (std::vector<float> (samplesIn (1.0, rate), 0.0f), slept);
            EXPECT_TRUE (sleeper->isAsleep()) << trace;
            EXPECT_EQ (peakAbs (slept.left, sleptAt, slept.left.size()), 0.0) << "exact zeros asleep, " << trace;
            EXPECT_EQ (peakAbs (slept.right, sleptAt, slept.right.size()), 0.0) << trace;
        }
}

// From the first sample that is not zero, a sleeping machine sounds as a machine reset at that
// sample, with settings changed while it slept; before it, exact zeros. Block by block as the
// effect runs in stereo, and sample by sample as it runs in mono.
TEST (MachineSleep, WakesOnTheFirstSoundAsAResetMachine)
{
    struct Case
    {
        double rate;
        std::size_t wakeAt; // samples of silence after the machine fell asleep
        bool byBlocks;
    };
    const Case cases[] { { 44100.0, 0, true },   { 44100.0, 700, true }, { 48000.0, 511, true },
                         { 48000.0, 512, false }, { 96000.0, 1, true },  { 96000.0, 3000, false } };

    for (const auto& c : cases)
    {
        const auto [rate, wakeAt, byBlocks] = c;
        const auto trace = std::to_string (rate) + ", waking after " + std::to_string (wakeAt) + (byBlocks ? " by blocks" : " by samples");
        auto sleeper = preparedMachine (rate, programSettings (ProgramId::delay));
        Rendered unused;
        ASSERT_GT (burstThenSilenceUntilAsleep (*sleeper, rate, unused), 0u) << trace;

        MachineSettings woken = longestTails (ProgramId::reverb);
        woken.time = 6;
        woken.predelay = 1;
        sleeper->applySettings (woken);

        const auto sound = noise (samplesIn (1.5, rate), 11);
        std::vector<float> input (wakeAt, 0.0f);
        input.insert (input.end(), sound.begin(), sound.end());
        const auto heard = [&c] (Machine& machine, const std::vector<float>& x) {
            if (! c.byBlocks)
                return render (machine, x.size(), [&x] (std::size_t n) { return x[n]; });
            Rendered out;
            BlockRunner { machine }.run (x, out);
            return out;
        };
        const auto afterSleep = heard (*sleeper, input);

        auto fresh = preparedMachine (rate, programSettings (ProgramId::chorus));
        render (*fresh, 4000, [] (std::size_t n) { return sine (440.0, 48000.0, n); });
        fresh->applySettings (woken);
        fresh->reset();
        const auto afterReset = heard (*fresh, sound);

        EXPECT_EQ (peakAbs (afterSleep.left, 0, wakeAt), 0.0) << trace;
        ASSERT_GT (rms (afterReset.left, 0, afterReset.left.size()), 0.01) << trace;
        EXPECT_TRUE (std::equal (afterReset.left.begin(), afterReset.left.end(), afterSleep.left.begin() + (long) wakeAt)) << trace;
        EXPECT_TRUE (std::equal (afterReset.right.begin(), afterReset.right.end(), afterSleep.right.begin() + (long) wakeAt)) << trace;
    }
}

TEST (MachineSleep, NoiseKeepsTheMachineAwake)
{
    for (double rate : rates)
    {
        MachineSettings hiss = programSettings (ProgramId::delay);
        hiss.noise = 1;
        auto machine = preparedMachine (rate, hiss);
        Rendered out;
        EXPECT_EQ (burstThenSilenceUntilAsleep (*machine, rate, out, 5.0), 0u) << "it sleeps within 2 s without NOISE, " << rate;
        EXPECT_GT (peakAbs (out.left, out.left.size() - blockSize, out.left.size()), 0.0) << "the hiss goes on, " << rate;

        auto sleeper = preparedMachine (rate, programSettings (ProgramId::delay));
        ASSERT_GT (burstThenSilenceUntilAsleep (*sleeper, rate, out), 0u) << rate;
        sleeper->applySettings (hiss);
        const auto woken = render (*sleeper, samplesIn (0.2, rate), silence);
        EXPECT_FALSE (sleeper->isAsleep()) << rate;
        EXPECT_GT (peakAbs (woken.left, 0, woken.left.size()), 0.0) << "NOISE on wakes it to hiss, " << rate;
    }
}

// The mix moves on through a sleep, so that the dry signal around the machine never jumps.
TEST (MachineSleep, TheMixGlidesOnWhileAsleep)
{
    auto machine = preparedMachine (44100.0, programSettings (ProgramId::delay));
    Rendered out;
    ASSERT_GT (burstThenSilenceUntilAsleep (*machine, 44100.0, out), 0u);
    const float wetBefore = machine->wetGain();
    MachineSettings drier = programSettings (ProgramId::delay);
    drier.mix = 0.3f;
    machine->applySettings (drier);

    BlockRunner runner { *machine };
    runner.run (std::vector<float> (blockSize, 0.0f), out);
    EXPECT_TRUE (machine->isAsleep());
    EXPECT_LT (runner.wetGains.back(), wetBefore);
    EXPECT_GT (runner.wetGains.back(), mixLawGain (0.3f));
    EXPECT_NEAR (runner.wetGains.back() + runner.dryGains.back(), 1.0f, 1.0e-5f);
}
} // namespace halyard

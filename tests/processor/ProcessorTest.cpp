/*
 * Checks what the processor adds around its machines: channel layouts, mono fold-down, bypass,
 * reset, pre-delay, meters and independence from the host's block size. Renders from a
 * ProcessorRig are compared with a standalone Machine, with the delayed input or with another
 * render. The dry path lags 4 samples at 48 kHz, hence offsets such as i - 4, while the wet signal
 * lines up with the standalone machine without a shift.
 */
#include "ProcessorRig.h"
#include "machine/Machine.h"
#include "machine/SharedTables.h"
#include "machine/TestSignals.h"

#include <gtest/gtest.h>

namespace halyard::test
{
namespace
{
// Renders a machine on its own, for comparison with what the processor makes of it.
Channels renderMachine (MachineSettings settings, double rate, const std::vector<float>& input)
{
    Machine machine;
    machine.applySettings (settings);
    machine.prepare (rate);
    Channels out (2, std::vector<float> (input.size()));
    for (size_t i = 0; i < input.size(); ++i)
        machine.processSample (input[i], out[0][i], out[1][i]);
    return out;
}

// Everything else keeps the defaults of MachineSettings. Comparisons with a rig that sets only
// these parameters therefore hold only while those defaults agree with the processor's parameter
// defaults.
MachineSettings wetOnlyProgram (int program)
{
    MachineSettings s;
    s.program = program;
    s.wetonly = true;
    return s;
}

struct FoldCase
{
    int program;
    float gain;
};

class MonoFoldDownTest : public testing::TestWithParam<FoldCase>
{
};

TEST_P (MonoFoldDownTest, MonoOutputSumsTheMachinePairWithTheProgramsGain)
{
    const auto [program, gain] = GetParam();
    ProcessorRig rig (48000.0, 1, 1);
    rig.set ("program", static_cast<float> (program));
    rig.set ("wetonly", 1.0f);
    rig.prepare();

    const auto input = noise (9600, 3);
    const auto out = rig.render ({ input });
    const auto wet = renderMachine (wetOnlyProgram (program), 48000.0, input);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ (out[0][i], (wet[0][i] + wet[1][i]) * gain) << i;
}

// The gains must match closely, as ASSERT_FLOAT_EQ allows only 4 units in the last place. For
// program 3 that makes 0.70711 differ from 0.70710678: the gap of about 3.2e-6 is more than ten
// times the tolerance.
INSTANTIATE_TEST_SUITE_P (Programs, MonoFoldDownTest,
                          testing::Values (FoldCase { 0, 1.0f }, FoldCase { 1, 0.5f }, FoldCase { 2, 0.5f },
                                           FoldCase { 3, 0.70711f }, FoldCase { 4, 0.5f }, FoldCase { 5, 1.0f }));

TEST (ProcessorLayouts, StereoInputFeedsTheMachinesItsAverage)
{
    ProcessorRig rig (48000.0, 2, 2);
    rig.set ("program", 4.0f);
    rig.set ("echo", 5.0f);
    rig.set ("wetonly", 1.0f);
    rig.prepare();

    const auto left = noise (9600, 1), right = noise (9600, 2);
    std::vector<float> average (left.size());
    for (size_t i = 0; i < left.size(); ++i)
        average[i] = (left[i] + right[i]) * 0.5f;

    const auto out = rig.render ({ left, right });
    auto settings = wetOnlyProgram (4);
    settings.echo = 5;
    const auto wet = renderMachine (settings, 48000.0, average);
    // Two silent renders would also match, so the wet signal must first be shown to have some
    // level.
    EXPECT_GT (rms (wet[0], 0, wet[0].size()), 0.01);
    // The processor runs the machine's block path as built for this processor, whose fused
    // multiply-adds stay within a millionth of the peak of its sample-by-sample arithmetic.
    float peak = 0.0f;
    for (const auto& channel : wet)
        for (const auto x : channel)
            peak = std::max (peak, std::abs (x));
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_NEAR (out[0][i], wet[0][i], 1e-6f * peak) << i;
        ASSERT_NEAR (out[1][i], wet[1][i], 1e-6f * peak) << i;
    }
}

TEST (ProcessorLayouts, MonoToStereoPutsTheDrySignalOnBothSides)
{
    ProcessorRig rig (48000.0, 1, 2);
    rig.set ("mix", 0.0f);
    rig.prepare();
    const auto out = rig.render ({ impulse (256, 10) });
    // With mix at 0 the impulse sent in at 10 comes out at full height 4 samples later.
    EXPECT_EQ (out[0][14], 1.0f);
    EXPECT_EQ (out[1][14], 1.0f);
}

TEST (ProcessorBuffers, ExtraChannelsAreClearedAndBlocksBeforePrepareAreLeftAlone)
{
    HalyardProcessor processor;
    juce::AudioBuffer<float> buffer (4, 64);
    juce::MidiBuffer midi;
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 64);

    processor.processBlock (buffer, midi);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (buffer.getSample (c, 63), 0.25f) << "before prepare, channel " << c;

    // The buffer still holds 0.25 everywhere, because the first call left it alone. Channels 2 and
    // 3 therefore read zero afterwards only if the processor clears them, and channel 0 shows that
    // it did not simply clear everything.
    processor.prepareToPlay (48000.0, 64);
    processor.processBlock (buffer, midi);
    EXPECT_NE (buffer.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (2, 0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (3, 0, 64), 0.0f);
}

TEST (ProcessorInput, NonFiniteSamplesActAsSilence)
{
    auto left = noise (4800, 4), right = noise (4800, 5);
    // The copies are taken before the bad samples go in, so both renders differ only at left 100
    // and right 200.
    auto cleanLeft = left, cleanRight = right;
    left[100] = std::numeric_limits<float>::quiet_NaN();
    right[200] = -std::numeric_limits<float>::infinity();
    cleanLeft[100] = 0.0f;
    cleanRight[200] = 0.0f;

    auto renderWith = [] (const Channels& input) {
        ProcessorRig rig (48000.0, 2, 2);
        rig.set ("program", 4.0f);
        rig.set ("mix", 0.8f);
        rig.prepare();
        return rig.render (input);
    };
    // Exact equality also rules out a NaN anywhere in the output, since a NaN never equals itself.
    // One that got into a feedback path would keep circulating long after its sample.
    EXPECT_EQ (renderWith ({ left, right }), renderWith ({ cleanLeft, cleanRight }));
}

class BypassTest : public testing::TestWithParam<bool>
{
};

TEST_P (BypassTest, FadesToTheCompensatedInputThenRestartsTheWetFromSilence)
{
    // True bypasses through the host's processBlockBypassed callback, false through the "bypass"
    // parameter; both must behave alike.
    const auto hostBypass = GetParam();
    ProcessorRig rig (48000.0, 2, 2, 480);
    rig.set ("program", 1.0f);
    rig.set ("ldelay", 10.0f);
    rig.set ("rdelay", 10.0f);
    rig.prepare();
    // A second of noise fills the machine's delay, so a wet path that was not cleared would be
    // heard after the bypass.
    rig.render ({ noise (48000, 1), noise (48000, 2) });

    if (! hostBypass)
        rig.set ("bypass", 1.0f);
    const auto input = noise (9600, 3);
    const auto fading = rig.render ({ input, input }, hostBypass);

    // After the 50 ms ramp (2400 samples) and the block in which it ends, the input passes through exactly.
    for (size_t i = 2400; i < input.size(); ++i)
        ASSERT_EQ (fading[0][i], input[i - 4]) << i;
    // Halfway down the ramp the output must still differ from the input, which tells a fade from a
    // jump.
    EXPECT_NE (fading[0][1200], input[1196]);

    if (! hostBypass)
        rig.set ("bypass", 0.0f);
    const auto resumed = rig.render ({ input, input });
    const auto dryGain = 1.0f - mixLawGain (rig.processor.parameters.getRawParameterValue ("mix")->load());
    // ldelay 10 is 50 ms, or 2400 samples, so a wet path restarted from silence adds nothing to
    // the first 1000. What remains is the dry signal at its mix gain, and an old tail would break
    // the match.
    for (size_t i = 4; i < 1000; ++i)
        ASSERT_FLOAT_EQ (resumed[0][i], input[i - 4] * dryGain) << i;
}

INSTANTIATE_TEST_SUITE_P (PowerAndHost, BypassTest, testing::Bool());

TEST (ProcessorReset, AHostResetClearsTailsDryDelayAndPreDelay)
{
    ProcessorRig rig (48000.0, 2, 2, 64);
    rig.set ("program", 1.0f);
    rig.set ("ldelay", 40.0f);
    rig.set ("rdelay", 40.0f);
    rig.set ("preplus", 100.0f);
    rig.set ("mix", 0.5f);
    rig.prepare();

    // The impulse at 62 is due from the dry path at 66, after this block of 64, and the 100 ms
    // pre-delay holds it far longer. Both delays still contain it when reset is called.
    rig.render ({ impulse (64, 62), impulse (64, 62) });
    rig.processor.reset();
    const auto after = rig.render ({ silence (48000), silence (48000) });
    EXPECT_EQ (peakAbs (after[0], 0, after[0].size()), 0.0);
    EXPECT_EQ (peakAbs (after[1], 0, after[1].size()), 0.0);
}

struct PrePlusCase
{
    bool sync;
    float timeMs;
    int note;
    // Empty when the host gives no tempo.
    std::optional<double> tempo;
    int shift;
};

class PrePlusTest : public testing::TestWithParam<PrePlusCase>
{
};

size_t echoArrival (const PrePlusCase& c, bool withPrePlus)
{
    // Declared before the rig and so destroyed after it; the processor holds only a pointer to it.
    FixedTempo playHead (c.tempo);
    ProcessorRig rig (48000.0, 1, 1, 512);
    rig.processor.setPlayHead (&playHead);
    rig.set ("program", 1.0f);
    rig.set ("predelay", 0.0f);
    rig.set ("wetonly", 1.0f);
    if (withPrePlus)
    {
        rig.set ("presync", c.sync ? 1.0f : 0.0f);
        rig.set ("preplus", c.timeMs);
        rig.set ("prenote", static_cast<float> (c.note));
    }
    rig.prepare();
    // 110000 samples leave 14000 for the echo itself after the longest shift tested, 96000.
    const auto out = rig.render ({ impulse (110000, 0) });
    rig.processor.setPlayHead (nullptr);
    return indexOfPeak (out[0]);
}

TEST_P (PrePlusTest, DelaysTheMachinesInputByTheRequestedTime)
{
    const auto& c = GetParam();
    // Subtracting the arrival without the extra delay cancels the machine's own echo time and the
    // latency, leaving only the shift.
    EXPECT_EQ (echoArrival (c, true) - echoArrival (c, false), static_cast<size_t> (c.shift));
}

// At 48 kHz, 250 ms is 12000 samples. Note 3 is 1/16: with no tempo its 6000 samples are 125 ms, a
// sixteenth at 120 BPM (60 / 120 / 4 s).
INSTANTIATE_TEST_SUITE_P (TimesAndNotes, PrePlusTest,
                          testing::Values (PrePlusCase { false, 250.0f, 3, {}, 12000 },
                                           PrePlusCase { true, 0.0f, 3, {}, 6000 },
                                           PrePlusCase { true, 0.0f, 9, 20.0, 96000 },
                                           PrePlusCase { true, 0.0f, 6, 1000.0, 12000 },
                                           PrePlusCase { true, 0.0f, 0, 150.0, 1200 }));

// Loud noise that ducks the wet fully, then silence that lets the reverb tail release it, through
// every extra: the host's block size must not change a single sample.
TEST (ProcessorBlocks, TheOutputDoesNotDependOnTheHostBlockSize)
{
    const auto rate = 48000.0;
    // 0.8 s of noise, then 0.7 s of silence after the resize.
    auto left = noise (38400, 3), right = noise (38400, 4);
    left.resize (72000, 0.0f);
    right.resize (72000, 0.0f);

    const auto renderInBlocksOf = [&] (int blockSize) {
        ProcessorRig rig (rate, 2, 2, blockSize);
        rig.set ("preplus", 80.0f);
        rig.set ("duck", 0.6f);
        rig.set ("lowcut", 150.0f);
        rig.set ("highcut", 9000.0f);
        rig.set ("width", 1.4f);
        rig.prepare();
        return rig.render ({ left, right });
    };

    const auto reference = renderInBlocksOf (512);
    // Size 1 gives every sample its own block, 97 does not divide the length, and 4096 exceeds the
    // reference's 512. The vectors are compared exactly, without a tolerance.
    for (const auto blockSize : { 1, 97, 4096 })
        EXPECT_EQ (renderInBlocksOf (blockSize), reference) << "blocks of " << blockSize;
}

TEST (ProcessorMeters, InputLevelIsTakenOnceAndClipCountOnlyGrows)
{
    ProcessorRig rig (48000.0, 1, 1);
    rig.prepare();
    std::vector<float> loud (4800);
    for (size_t n = 0; n < loud.size(); ++n)
        loud[n] = sine (10000.0, 48000.0, n, 1.0);

    rig.render ({ loud });
    EXPECT_GT (rig.processor.inputLevel.exchange (0.0f), 1.0f);
    // The first exchange took the level and left 0, and no block has run since.
    EXPECT_EQ (rig.processor.inputLevel.exchange (0.0f), 0.0f);
    EXPECT_GT (rig.processor.outputPeak.exchange (0.0f), 0.0f);

    const auto firstCount = rig.processor.clipCount.load();
    EXPECT_GT (firstCount, 0);
    // The count is loaded, not exchanged, so reading it must not reset it; only more loud blocks
    // may change it.
    EXPECT_EQ (rig.processor.clipCount.load(), firstCount);
    rig.render ({ loud });
    EXPECT_GT (rig.processor.clipCount.load(), firstCount);
}
} // namespace
} // namespace halyard::test

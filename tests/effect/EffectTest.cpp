#include "machine/TestSignals.h"
#include "processor/Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace halyard::test
{
namespace
{
// Every stage running: both machines in series, the Pre+ delay, the duck, both cuts and width.
EffectSettings everyStageOn()
{
    EffectSettings s;
    s.machine1.program = static_cast<int32_t> (ProgramId::echo);
    s.machine1.echo = 20;
    s.machine2 = s.machine1;
    s.machine2.program = static_cast<int32_t> (ProgramId::reverb);
    s.chain = { 0.5f, 150.0f, 8000.0f, 0.01, 1.5f };
    s.dual = { true, 0.5f, true };
    return s;
}

using Pair = std::array<std::vector<float>, 2>;

// Stereo in and out over blocks of 300 samples, each block written over its input or beside it.
Pair render (const Pair& input, bool inPlace)
{
    const auto settings = everyStageOn();
    auto effect = std::make_unique<Effect>();
    effect->prepare (48000.0, 2, 2, settings);

    auto output = input;
    const auto length = static_cast<int> (input[0].size());
    for (int start = 0; start < length; start += 300)
    {
        const float* from[] = { input[0].data() + start, input[1].data() + start };
        float* to[] = { output[0].data() + start, output[1].data() + start };
        const auto numSamples = std::min (300, length - start);
        if (inPlace)
            effect->process (settings, to, to, numSamples);
        else
            effect->process (settings, from, to, numSamples);
    }
    return output;
}

// Every stage on, through the build for any x86-64 or the one for this processor: at each rate,
// stereo and mono out, the two stay within a millionth of the peak.
TEST (Effect, BothBuildsSoundAlikeWithinAMillionthOfThePeak)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const int outputs : { 2, 1 })
        {
            std::array<std::vector<float>, 2> out;
            for (const auto set : { Machine::InstructionSet::baseline, Machine::InstructionSet::fastest })
            {
                const auto settings = everyStageOn();
                auto effect = std::make_unique<Effect>();
                effect->useInstructionSet (set);
                effect->prepare (rate, 2, outputs, settings);
                const auto left = noise (static_cast<std::size_t> (rate), 3), right = noise (static_cast<std::size_t> (rate), 4);
                auto& rendered = out[set == Machine::InstructionSet::baseline ? 0 : 1];
                rendered.assign (left.size() * 2, 0.0f);
                for (std::size_t start = 0; start < left.size(); start += 512)
                {
                    const auto numSamples = static_cast<int> (std::min<std::size_t> (512, left.size() - start));
                    const float* from[] = { left.data() + start, right.data() + start };
                    float* to[] = { rendered.data() + start, rendered.data() + left.size() + start };
                    effect->process (settings, from, to, numSamples);
                }
            }
            float peak = 0.0f, difference = 0.0f;
            for (std::size_t i = 0; i < out[0].size(); ++i)
            {
                peak = std::max (peak, std::abs (out[0][i]));
                difference = std::max (difference, std::abs (out[0][i] - out[1][i]));
            }
            EXPECT_GT (peak, 0.01f) << rate << " Hz, " << outputs << " out";
            EXPECT_LE (difference, 1e-6f * peak) << rate << " Hz, " << outputs << " out";
        }
}

TEST (Effect, WritingBesideTheInputSoundsTheSameAsWritingOverIt)
{
    const Pair input { noise (12000, 1), noise (12000, 2) };
    const auto inPlace = render (input, true);
    EXPECT_GT (rms (inPlace[0], 0, inPlace[0].size()), 0.01);
    EXPECT_EQ (render (input, false), inPlace);
}
// The largest magnitude anywhere in a block, powered or passing through: a spike at the start,
// middle or end of blocks that do and do not fill whole vectors.
TEST (EffectMeters, TheOutputPeakIsTheLargestOutputSample)
{
    for (const bool powered : { true, false })
        for (const int length : { 1, 3, 16, 17, 35, 64, 300 })
            for (const int spikeAt : { 0, length / 2, length - 1 })
            {
                EffectSettings settings;
                settings.machine1.active = powered;
                auto effect = std::make_unique<Effect>();
                effect->prepare (48000.0, 2, 2, settings);
                const auto warmUp = noise (512, 5, 0.1f);
                const float* warmUpIn[] = { warmUp.data(), warmUp.data() };
                std::vector<float> left (512), right (512);
                float* out[] = { left.data(), right.data() };
                effect->process (settings, warmUpIn, out, 512);

                auto inLeft = noise ((std::size_t) length, 6, 0.1f);
                auto inRight = noise ((std::size_t) length, 7, 0.1f);
                inRight[(std::size_t) spikeAt] = -0.9f;
                const float* in[] = { inLeft.data(), inRight.data() };
                const auto meters = effect->process (settings, in, out, length);

                float expected = 0.0f;
                for (std::size_t i = 0; i < (std::size_t) length; ++i)
                    expected = std::max ({ expected, std::abs (left[i]), std::abs (right[i]) });
                EXPECT_EQ (meters.outputPeak, expected)
                    << (powered ? "powered" : "passing through") << ", " << length << " samples, spike at " << spikeAt;
            }
}

// A change of settings made while the machine sleeps through silence.
struct ChangeInSilence
{
    const char* name;
    void (*change) (EffectSettings&);
};

// Noise, eight seconds of silence (the default reverb rings out and its machine falls asleep), the
// change at seven seconds, then noise again and silence. Silence is written as +0.0, or as -0.0,
// which counts as silence too but never takes the effect's shortcut for blocks of positive zeros.
// Without predelay, the wet signal is heard at once, while a ramp the change started might still run.
Pair renderAroundSilence (const ChangeInSilence& c, float zero, bool inPlace)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const auto at = [] (double seconds) { return static_cast<std::size_t> (seconds * rate); };
    Pair input { std::vector<float> (at (9.5), zero), std::vector<float> (at (9.5), zero) };
    for (std::size_t c2 = 0; c2 < 2; ++c2)
    {
        const auto first = noise (at (0.3), 11 + (unsigned) c2);
        const auto second = noise (at (0.2), 13 + (unsigned) c2);
        std::copy (first.begin(), first.end(), input[c2].begin());
        std::copy (second.begin(), second.end(), input[c2].begin() + (std::ptrdiff_t) at (8.0));
    }

    EffectSettings settings;
    settings.machine1.predelay = 0;
    auto effect = std::make_unique<Effect>();
    effect->prepare (rate, 2, 2, settings);
    Pair output { std::vector<float> (input[0].size()), std::vector<float> (input[1].size()) };
    for (std::size_t start = 0; start < input[0].size(); start += blockSize)
    {
        if (start == at (7.0) / blockSize * blockSize)
            c.change (settings);
        const auto numSamples = static_cast<int> (std::min<std::size_t> (blockSize, input[0].size() - start));
        if (inPlace)
        {
            std::copy_n (input[0].begin() + (std::ptrdiff_t) start, numSamples, output[0].begin() + (std::ptrdiff_t) start);
            std::copy_n (input[1].begin() + (std::ptrdiff_t) start, numSamples, output[1].begin() + (std::ptrdiff_t) start);
        }
        const float* from[] = { (inPlace ? output : input)[0].data() + start, (inPlace ? output : input)[1].data() + start };
        float* to[] = { output[0].data() + start, output[1].data() + start };
        effect->process (settings, from, to, numSamples);
    }
    return output;
}

class SilenceShortcutTest : public testing::TestWithParam<ChangeInSilence>
{
};

TEST_P (SilenceShortcutTest, SilenceOfPositiveZerosSoundsAsAnyOtherSilence)
{
    for (const bool inPlace : { true, false })
    {
        const auto positive = renderAroundSilence (GetParam(), 0.0f, inPlace);
        const auto negative = renderAroundSilence (GetParam(), -0.0f, inPlace);
        EXPECT_GT (rms (positive[0], 48000 * 8, 48000 * 9), 0.01);
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < positive[c].size(); ++i)
                ASSERT_EQ (positive[c][i], negative[c][i]) << (inPlace ? "in place" : "beside") << ", channel " << c << ", sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Changes, SilenceShortcutTest,
    testing::Values (ChangeInSilence { "none", [] (EffectSettings&) {} },
                     ChangeInSilence { "mix", [] (EffectSettings& s) { s.machine1.mix = 0.2f; } },
                     ChangeInSilence { "noise", [] (EffectSettings& s) { s.machine1.noise = 1; } },
                     ChangeInSilence { "program", [] (EffectSettings& s) { s.machine1.program = 4; } },
                     ChangeInSilence { "power", [] (EffectSettings& s) { s.machine1.active = false; } },
                     ChangeInSilence { "preplus", [] (EffectSettings& s) { s.chain.preDelaySeconds = 0.1; } },
                     ChangeInSilence { "duck", [] (EffectSettings& s) { s.chain.duck = 0.5f; } },
                     ChangeInSilence { "lowcut", [] (EffectSettings& s) { s.chain.lowCut = 300.0f; } },
                     ChangeInSilence { "width", [] (EffectSettings& s) { s.chain.width = 1.6f; } },
                     ChangeInSilence { "dual", [] (EffectSettings& s) { s.dual.on = true; } }),
    [] (const testing::TestParamInfo<ChangeInSilence>& info) { return std::string (info.param.name); });
} // namespace
} // namespace halyard::test

#include "machine/TestSignals.h"
#include "processor/Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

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
} // namespace
} // namespace halyard::test

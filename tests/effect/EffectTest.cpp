#include "machine/TestSignals.h"
#include "processor/Effect.h"

#include <gtest/gtest.h>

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
} // namespace
} // namespace halyard::test

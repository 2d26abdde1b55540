#include "machine/TestSignals.h"
#include "processor/DualStage.h"

#include <gtest/gtest.h>

#include <vector>

namespace halyard::test
{
// Machine 2 sleeps on the evidence of its own input: in parallel the silent common input, in series
// machine 1's output, here a hiss that never stops.
TEST (DualStage, MachineTwoSleepsOnItsOwnInput)
{
    constexpr int blockSize = 256;
    for (bool series : { false, true })
    {
        MachineSettings settings;
        settings.program = static_cast<int32_t> (ProgramId::delay);
        settings.predelay = 0;
        DualStage dual;
        dual.prepare (48000.0, settings, { true, 0.5f, series });

        const std::vector<float> silence (blockSize, 0.0f);
        const auto hiss = noise (blockSize, 3, 1.0e-3f);
        for (int block = 0; block < 48000 * 2 / blockSize; ++block)
        {
            auto left = hiss, right = hiss;
            dual.process (silence.data(), left.data(), right.data(), blockSize);
        }
        EXPECT_EQ (dual.secondMachine().isAsleep(), ! series) << (series ? "series" : "parallel");
    }
}
} // namespace halyard::test

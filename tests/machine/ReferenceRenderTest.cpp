// The machine's sound held against renders kept in the repository: every program at 44.1, 48 and
// 96 kHz with two sets of settings, and Reverb and Echo at rates that convert otherwise. Every
// path must stay within a millionth of each render's peak: sample by sample, blocks as built for
// any x86-64, and blocks as built for the processor running the tests.
//
// The renders hold every 16th output frame of each case. After a change that is meant to alter the
// sound, write them anew with
//   VELMORA_WRITE_REFERENCE_RENDERS=1 build/tests/machine/machine_tests --gtest_filter='References*'

#include "MachineHarness.h"
#include "TestSignals.h"
#include "machine/SharedTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace halyard
{
using namespace test;

namespace
{
    struct ReferenceCase
    {
        ProgramId program;
        double rate;
        int variant; // 0: the harness's settings; 1: another time, hiss, the REAR pair but on Echo, some predelay
    };

    std::vector<ReferenceCase> referenceCases()
    {
        std::vector<ReferenceCase> cases;
        for (int program = 0; program < 6; ++program)
            for (const double rate : { 44100.0, 48000.0, 96000.0 })
                for (const int variant : { 0, 1 })
                    cases.push_back ({ static_cast<ProgramId> (program), rate, variant });
        for (const auto program : { ProgramId::reverb, ProgramId::echo })
            for (const double rate : { 22050.0, 44056.0, 88200.0, 192000.0 })
                cases.push_back ({ program, rate, 0 });
        cases.push_back ({ ProgramId::reverb, 32000.0, 1 });
        return cases;
    }

    std::string caseName (const ReferenceCase& c)
    {
        return std::string (programNames[static_cast<std::size_t> (c.program)]) + "_" + std::to_string (static_cast<int> (c.rate))
               + "_" + std::to_string (c.variant);
    }

    MachineSettings settingsOf (const ReferenceCase& c)
    {
        auto settings = programSettings (c.program);
        if (c.variant == 1)
        {
            settings.time = 3;
            settings.noise = 1;
            settings.outputs = c.program == ProgramId::echo ? 1 : 0;
            settings.predelay = 1;
            settings.ldelay = 9;
            settings.chorus = 2;
        }
        return settings;
    }

    constexpr std::size_t keptEvery = 16;

    // 0.6 s: noise for half of it, then the tail.
    std::vector<float> inputOf (const ReferenceCase& c)
    {
        const auto length = static_cast<std::size_t> (0.6 * c.rate);
        auto input = test::noise (length / 2, 21);
        input.resize (length, 0.0f);
        return input;
    }

    // Every 16th frame of a render, left and right in turn.
    std::vector<float> kept (const Rendered& r)
    {
        std::vector<float> frames;
        for (std::size_t n = 0; n < r.left.size(); n += keptEvery)
        {
            frames.push_back (r.left[n]);
            frames.push_back (r.right[n]);
        }
        return frames;
    }

    Rendered bySample (const ReferenceCase& c)
    {
        const auto input = inputOf (c);
        auto machine = preparedMachine (c.rate, settingsOf (c));
        return render (*machine, input.size(), [&input] (std::size_t n) { return input[n]; });
    }

    Rendered byBlocks (const ReferenceCase& c, Machine::InstructionSet set)
    {
        const auto input = inputOf (c);
        Machine machine;
        machine.applySettings (settingsOf (c));
        machine.useInstructionSet (set);
        machine.prepare (c.rate);
        Rendered out { std::vector<float> (input.size()), std::vector<float> (input.size()) };
        std::vector<float> wet (input.size()), dry (input.size());
        for (std::size_t start = 0; start < input.size(); start += 512)
        {
            const auto count = static_cast<int> (std::min<std::size_t> (512, input.size() - start));
            machine.processBlock (input.data() + start, out.left.data() + start, out.right.data() + start, wet.data() + start,
                                  dry.data() + start, count);
        }
        return out;
    }

    std::string referencePath() { return VELMORA_REFERENCE_RENDERS; }

    // The kept frames of every case, in the order of referenceCases, each preceded by its count.
    std::vector<std::vector<float>> readReferences()
    {
        std::vector<std::vector<float>> references;
        std::ifstream file (referencePath(), std::ios::binary);
        uint32_t count = 0;
        while (file.read (reinterpret_cast<char*> (&count), sizeof count))
        {
            auto& frames = references.emplace_back (count);
            file.read (reinterpret_cast<char*> (frames.data()), static_cast<std::streamsize> (count * sizeof (float)));
        }
        return references;
    }

    void writeReferences()
    {
        std::ofstream file (referencePath(), std::ios::binary | std::ios::trunc);
        for (const auto& c : referenceCases())
        {
            const auto frames = kept (bySample (c));
            const auto count = static_cast<uint32_t> (frames.size());
            file.write (reinterpret_cast<const char*> (&count), sizeof count);
            file.write (reinterpret_cast<const char*> (frames.data()), static_cast<std::streamsize> (count * sizeof (float)));
        }
    }

    // The largest difference from the reference as a share of its peak.
    double differenceOverPeak (const std::vector<float>& reference, const std::vector<float>& frames)
    {
        double peak = 0.0, difference = 0.0;
        for (std::size_t i = 0; i < reference.size(); ++i)
        {
            peak = std::max (peak, (double) std::abs (reference[i]));
            difference = std::max (difference, (double) std::abs (reference[i] - frames[i]));
        }
        return difference / peak;
    }
} // namespace

TEST (References, EveryPathStaysWithinAMillionthOfThePeakOfTheKeptRenders)
{
    if (std::getenv ("VELMORA_WRITE_REFERENCE_RENDERS") != nullptr)
        writeReferences();

    const auto references = readReferences();
    const auto cases = referenceCases();
    ASSERT_EQ (references.size(), cases.size()) << referencePath();
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const auto& reference = references[i];
        const auto sampleBySample = kept (bySample (c));
        ASSERT_EQ (sampleBySample.size(), reference.size()) << caseName (c);
        EXPECT_GT (*std::max_element (reference.begin(), reference.end()), 1e-3f) << caseName (c);
        EXPECT_LE (differenceOverPeak (reference, sampleBySample), 1e-6) << caseName (c) << ", sample by sample";
        EXPECT_LE (differenceOverPeak (reference, kept (byBlocks (c, Machine::InstructionSet::baseline))), 1e-6)
            << caseName (c) << ", blocks for any x86-64";
        EXPECT_LE (differenceOverPeak (reference, kept (byBlocks (c, Machine::InstructionSet::fastest))), 1e-6)
            << caseName (c) << ", blocks for this processor";
    }
}
} // namespace halyard

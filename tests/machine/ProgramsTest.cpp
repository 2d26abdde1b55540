#include "MachineHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace halyard
{
using namespace test;

namespace
{
    constexpr ProgramId allPrograms[] { ProgramId::reverb, ProgramId::delay, ProgramId::phase,
                                        ProgramId::chorus, ProgramId::echo,  ProgramId::space };

    std::function<float (std::size_t)> noiseInput (float amplitude, unsigned seed)
    {
        auto random = std::make_shared<std::mt19937> (seed);
        return [random, amplitude] (std::size_t) {
            return std::uniform_real_distribution<float> (-amplitude, amplitude) (*random);
        };
    }

    // Half a second with the noise switch on, a change of every lever, another half second.
    Rendered renderWithLeverChange (Machine& machine, MachineSettings s, double rate)
    {
        const auto half = static_cast<std::size_t> (0.5 * rate);
        const auto input = noiseInput (0.4f, 5);
        Rendered out;
        render (machine, half, input, out);
        s.time = 3;
        s.lf = 0;
        s.hf = 3;
        s.predelay = 3;
        s.ldelay = 40;
        s.phase = 12;
        s.chorus = 2;
        s.echo = 20;
        machine.applySettings (s);
        render (machine, half, input, out);
        return out;
    }
} // namespace

// The hiss and every modulator are seeded, so machines given the same input agree sample for sample,
// and a reset restarts all of them.
TEST (MachinePrograms, SameInputGivesTheSameOutputAndResetRepeatsIt)
{
    constexpr double rate = 44100.0;
    for (const auto program : allPrograms)
    {
        auto s = programSettings (program);
        s.noise = 1;
        s.predelay = 1;
        s.phase = 4;
        s.chorus = 3;
        auto first = preparedMachine (rate, s);
        auto second = preparedMachine (rate, s);
        const auto a = renderWithLeverChange (*first, s, rate);
        const auto b = renderWithLeverChange (*second, s, rate);
        EXPECT_GT (rms (a.left, a.left.size() / 2, a.left.size()), 1e-3) << static_cast<int> (program);
        EXPECT_EQ (a.left, b.left) << static_cast<int> (program);
        EXPECT_EQ (a.right, b.right) << static_cast<int> (program);

        first->reset();
        first->applySettings (s);
        const auto again = renderWithLeverChange (*first, s, rate);
        EXPECT_EQ (a.left, again.left) << static_cast<int> (program);
        EXPECT_EQ (a.right, again.right) << static_cast<int> (program);
    }
}

// A program switch empties the old program's memories: coming back after a short visit to Delay, the
// long Reverb and Space tails are gone (what remains is the DC blockers' slow tail of the fade).
TEST (MachinePrograms, SwitchingAwayEmptiesTheTails)
{
    for (const auto program : { ProgramId::reverb, ProgramId::space })
    {
        auto s = programSettings (program);
        s.time = 15;
        auto machine = preparedMachine (coreRate, s);
        const auto loud = render (*machine, static_cast<std::size_t> (coreRate), noiseInput (0.5f, 9));
        const double level = rms (loud.left, loud.left.size() / 2, loud.left.size());

        machine->applySettings (delaySettings());
        render (*machine, 9600, silence);
        machine->applySettings (s);
        const auto back = render (*machine, 14400, silence);
        ASSERT_EQ (machine->currentProgram(), static_cast<int> (program));
        EXPECT_LT (decibels (rms (back.left, 4800, back.left.size()) / level), -50.0) << static_cast<int> (program);
        EXPECT_LT (decibels (rms (back.right, 4800, back.right.size()) / level), -50.0) << static_cast<int> (program);
    }
}

// 64 s of full-scale noise per program while stepping through the levers that shape it (every decay,
// multiplier, repeats and echo step combination for 0.25 s; every phase step and chorus mode several times),
// each combination also with a predelay and outputs setting; then silence. The last combination is the
// slowest to decay.
TEST (MachinePrograms, FullScaleNoiseThenSilenceStaysFiniteAndDecays)
{
    struct Sweep
    {
        ProgramId program;
        int combinations;
        double secondsEach, silenceSeconds;
        std::function<void (MachineSettings&, int)> setLevers;
    };
    const Sweep sweeps[] {
        { ProgramId::reverb, 256, 0.25, 12.0,
          [] (MachineSettings& s, int i) {
              s.time = i / 16;
              s.lf = (i / 4) % 4;
              s.hf = i % 4;
          } },
        { ProgramId::delay, 64, 1.0, 2.0, [] (MachineSettings& s, int i) { s.ldelay = i; s.rdelay = 63 - i; } },
        { ProgramId::phase, 64, 1.0, 2.0, [] (MachineSettings& s, int i) { s.phase = (i * 7) % 16; } },
        { ProgramId::chorus, 32, 2.0, 2.0, [] (MachineSettings& s, int i) { s.chorus = i % 4; } },
        { ProgramId::echo, 256, 0.25, 25.0, [] (MachineSettings& s, int i) { s.echo = i / 4; s.hf = i % 4; } },
        { ProgramId::space, 16, 4.0, 12.0, [] (MachineSettings&, int) {} },
    };
    constexpr double rate = coreRate;
    for (const auto& sweep : sweeps)
    {
        const int program = static_cast<int> (sweep.program);
        auto s = programSettings (sweep.program);
        auto machine = preparedMachine (rate, s);
        const auto input = noiseInput (1.0f, 17);
        const auto samplesEach = static_cast<std::size_t> (sweep.secondsEach * rate);
        Rendered noisy;
        for (int i = 0; i < sweep.combinations; ++i)
        {
            sweep.setLevers (s, i);
            s.predelay = (i / 3) % 4;
            s.outputs = (i / 2) % 2;
            machine->applySettings (s);
            noisy.left.clear();
            noisy.right.clear();
            render (*machine, samplesEach, input, noisy);
            for (const auto* channel : { &noisy.left, &noisy.right })
                for (float x : *channel)
                    ASSERT_TRUE (std::isfinite (x)) << program << ", combination " << i;
        }
        const double loud = rms (noisy.left, 0, samplesEach) + rms (noisy.right, 0, samplesEach);

        const auto quiet = render (*machine, static_cast<std::size_t> (sweep.silenceSeconds * rate), silence);
        const auto end = quiet.left.size(), lastSecond = end - static_cast<std::size_t> (rate);
        const double remaining = rms (quiet.left, lastSecond, end) + rms (quiet.right, lastSecond, end);
        EXPECT_GT (loud, 0.1) << program;
        EXPECT_LT (decibels (remaining / loud), -60.0) << program;
    }
}
} // namespace halyard

#include "MachineHarness.h"
#include "TestSignals.h"

#include "machine/ChorusProgram.h"
#include "machine/DriftModulator.h"
#include "machine/PhaseProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace halyard
{
using namespace test;

namespace
{
    constexpr float amplitude = 0.1f;

    float pulse (std::size_t n)
    {
        return n == 0 ? amplitude : 0.0f;
    }

    // The machine is linear below its clip level and its output chain is the same for every program, so a
    // program made of plain taps answers with a sum of shifted copies of the Delay program's direct output.
    using Taps = std::vector<std::pair<std::size_t, double>>; // (delay in ticks, gain)

    struct TapSum
    {
        Taps left, right;
    };

    std::vector<float> shiftedSum (const std::vector<float>& direct, const Taps& taps)
    {
        std::vector<float> sum (direct.size());
        for (std::size_t n = 0; n < sum.size(); ++n)
        {
            double value = 0.0;
            for (const auto& [ticks, gain] : taps)
                if (n >= 2 * ticks)
                    value += gain * direct[n - 2 * ticks];
            sum[n] = static_cast<float> (value);
        }
        return sum;
    }

    void expectTapSum (const Rendered& out, const TapSum& expected, std::size_t length, const char* name)
    {
        const auto direct = render (*preparedMachine (coreRate, delaySettings()), length, pulse);
        const double tolerance = 1e-5 * peakAbs (direct.left, 0, length);
        const auto left = shiftedSum (direct.left, expected.left);
        const auto right = shiftedSum (direct.left, expected.right);
        for (std::size_t n = 0; n < length; ++n)
        {
            ASSERT_NEAR (out.left[n], left[n], tolerance) << name << ", left, sample " << n;
            ASSERT_NEAR (out.right[n], right[n], tolerance) << name << ", right, sample " << n;
        }
    }

    MachineSettings phaseSettings (int32_t step, int32_t outputs, int32_t predelay = 0)
    {
        auto s = programSettings (ProgramId::phase);
        s.phase = step;
        s.outputs = outputs;
        s.predelay = predelay;
        return s;
    }
} // namespace

// A resting lever holds its delay exactly, so the comb is a sum of two unblurred taps.
TEST (PhaseProgram, RestingCombIsTheSumOrDifferenceOfTwoTaps)
{
    struct Case
    {
        const char* name;
        MachineSettings settings;
        TapSum expected;
    };
    const Case cases[] {
        { "step 7 front", phaseSettings (7, 1), { { { 0, 0.5 }, { 142, 0.5 } }, { { 142, 0.5 }, { 357, 0.5 } } } },
        { "step 7 rear", phaseSettings (7, 0), { { { 0, -0.5 }, { 142, 0.5 } }, { { 142, 0.5 }, { 357, -0.5 } } } },
        { "step 15 front", phaseSettings (15, 1), { { { 0, 0.5 }, { 357, 0.5 } }, { { 357, 1.0 } } } },
        { "step 15 rear", phaseSettings (15, 0), { { { 0, -0.5 }, { 357, 0.5 } }, {} } },
        { "step 0 rear", phaseSettings (0, 0), { {}, { { 0, 0.5 }, { 357, -0.5 } } } },
        { "step 3 front, predelay", phaseSettings (3, 1, 1),
          { { { 516, 0.5 }, { 525, 0.5 } }, { { 525, 0.5 }, { 873, 0.5 } } } },
    };
    constexpr std::size_t length = 2 * 900 + 400;
    for (const auto& c : cases)
        expectTapSum (render (*preparedMachine (coreRate, c.settings), length, pulse), c.expected, length, c.name);
}

// From step 0 to step 15 the sweep covers 1/7920 of the remaining distance per tick, but never less than
// 14 ticks per second: about 34 400 ticks to come within 4.6 ticks, then 7920 ticks at the slowest speed.
TEST (PhaseProgram, GlidesTowardTheTargetAndSettlesExactly)
{
    DelayLine line;
    line.prepare (16384);
    const LeverSlot noPredelay;
    PhaseProgram phase;
    const int32_t target = PhaseProgram::targetFor (15);

    std::vector<double> sweep;
    while (phase.sweepPosition() != target && sweep.size() < 100000)
    {
        phase.process (0.0f, line, noPredelay, target, 1.0f);
        sweep.push_back (phase.sweepPosition());
    }
    EXPECT_NEAR (sweep[0], 357.0 / 7920.0, 1e-12);
    EXPECT_NEAR (sweep[7919], 357.0 * (1.0 - std::exp (-1.0)), 0.05);
    EXPECT_NEAR (static_cast<double> (sweep.size()), 34430.0 + 7920.0, 50.0);
    const std::size_t last = sweep.size() - 1;
    EXPECT_NEAR (sweep[last - 1] - sweep[last - 2], 0.0005833333333333334, 1e-9);

    phase.process (0.0f, line, noPredelay, target, 1.0f);
    EXPECT_EQ (phase.sweepPosition(), target);
}

// Taps t0..t3 sit at 936, 1133, 707 and 1559 ticks until their modulators start moving (after 4800,
// 14400, 1200 and 8400 ticks), which is after the pulse has passed them.
TEST (ChorusProgram, ModesMixTheirTapsFrontAndRear)
{
    constexpr double h = 0.70711, t = 0.57735;
    struct Case
    {
        int32_t mode;
        TapSum front;
    };
    const Case cases[] {
        { 0, { { { 936, 1 } }, { { 1133, 1 } } } },
        { 1, { { { 707, 1 } }, { { 1559, 1 } } } },
        { 2, { { { 936, h }, { 707, h } }, { { 1133, h }, { 1559, h } } } },
        { 3, { { { 936, t }, { 707, t }, { 1559, t } }, { { 1133, t }, { 707, t }, { 1559, -t } } } },
        { 9, { { { 936, t }, { 707, t }, { 1559, t } }, { { 1133, t }, { 707, t }, { 1559, -t } } } },
    };
    constexpr std::size_t length = 2 * 1700;
    for (const auto& c : cases)
    {
        auto s = programSettings (ProgramId::chorus);
        s.chorus = c.mode;
        expectTapSum (render (*preparedMachine (coreRate, s), length, pulse), c.front, length, "front");

        TapSum rear;
        for (const auto* side : { &c.front.left, &c.front.right })
            for (const auto& [ticks, gain] : *side)
                rear.left.push_back ({ ticks, 0.70711 * gain });
        rear.right = rear.left;
        s.outputs = 0;
        expectTapSum (render (*preparedMachine (coreRate, s), length, pulse), rear, length, "rear");
    }
}

// With a ramp in the program line each tap reads its own delay, so the left output shows the weights.
TEST (ChorusProgram, ModeChangesCrossfadeOver1200TicksAndKeepTheirSource)
{
    DelayLine line;
    line.prepare (16384);
    const LeverSlot noPredelay;
    DriftModulators atRest;
    atRest.restart();
    ChorusProgram chorus;
    chorus.reset();

    int tick = 0;
    const auto run = [&] (int32_t lever) {
        return chorus.process (static_cast<float> (tick++), line, noPredelay, lever, atRest, 1.0f).left;
    };
    const auto t0 = [&] { return static_cast<double> (tick - 1 - 936); };
    const auto t2 = [&] { return static_cast<double> (tick - 1 - 707); };

    while (tick < 2000)
        run (0);
    for (int k = 1; k <= 600; ++k)
    {
        const double left = run (1);
        ASSERT_NEAR ((left - t0()) / (t2() - t0()), k / 1200.0, 1e-4) << k; // I to II
    }
    for (int k = 601; k < 1200; ++k)
    {
        const double left = run (2); // now to III, still from I
        const double f = k / 1200.0;
        ASSERT_NEAR (left, (1.0 - (1.0 - 0.70711) * f) * t0() + 0.70711 * f * t2(), 0.01) << k;
    }
    for (int k = 0; k < 2; ++k)
    {
        const double settled = run (2);
        EXPECT_NEAR (settled, 0.70711 * (t0() + t2()), 0.01);
    }
}

TEST (DriftModulators, StartLateThenDriftWithinRangeAndSpeed)
{
    DriftModulators drift;
    drift.restart();
    const std::array<int, 4> firstMove { 4800, 14400, 1200, 8400 };
    std::array<int, 4> moved {};
    std::array<double, 4> lowest {}, highest {}, previous {};
    double fastest = 0.0;
    for (int tick = 1; tick <= 60 * 24000; ++tick)
    {
        drift.advance();
        for (std::size_t j = 0; j < 4; ++j)
        {
            const double p = drift.position (j);
            if (moved[j] == 0 && p != 0.0)
                moved[j] = tick;
            lowest[j] = std::min (lowest[j], p);
            highest[j] = std::max (highest[j], p);
            fastest = std::max (fastest, std::abs (p - previous[j]));
            previous[j] = p;
        }
    }
    for (std::size_t j = 0; j < 4; ++j)
    {
        EXPECT_EQ (moved[j], firstMove[j]) << j;
        EXPECT_GE (lowest[j], 0.0) << j;
        EXPECT_LE (highest[j], 260.0) << j;
        EXPECT_GT (highest[j] - lowest[j], 150.0) << j;
    }
    EXPECT_LE (fastest, 700.0 / 24000.0);
}
} // namespace halyard

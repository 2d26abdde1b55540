/*
 * Checks when the scheduler lets a changed delay, echo or predelay setting begin its crossfade,
 * and how long that lasts. SchedulerRun drives it one tick at a time; a test sets a slot's target
 * between steps, then searches for the tick at which the slot's counter becomes 1. Expected times
 * are absolute ticks, built from a phase within the cycle plus whole cycles or waits.
 */
#include "machine/ChangeScheduler.h"

#include <gtest/gtest.h>

#include <functional>

namespace halyard
{
namespace
{
    constexpr int cycle = ChangeScheduler::cycleTicks;

    // Runs the scheduler tick by tick as the machine does, with edits made before chosen ticks.
    struct SchedulerRun
    {
        ChangeScheduler scheduler;
        int tick = 0;

        void step()
        {
            // The scheduler sees only the phase, while tick itself keeps counting across cycles.
            scheduler.tick (tick % cycle);
            ++tick;
        }

        // Tick at which the slot starts a crossfade, or -1.
        int runUntilStart (const LeverSlot& slot, int limit)
        {
            while (tick < limit)
            {
                const int now = tick;
                step();
                // The counter is read after the step, so the tick returned is the one that set it
                // to 1, and run.tick is already one further.
                if (slot.counter == 1)
                    return now;
            }
            return -1;
        }
    };

    int nextPhase (int tick, int phase)
    {
        // Adding cycle keeps the remainder from going negative. For phase 1560, tick 1560 gives
        // itself, while 1561 gives 1560 + cycle.
        return tick + ((phase - tick % cycle) + cycle) % cycle;
    }
} // namespace

TEST (ChangeScheduler, DelayAndEchoChangesStartAtTheNextCycleStartAndLast1200Ticks)
{
    struct Case
    {
        const char* name;
        LeverSlot ChangeScheduler::*slot;
    };
    const Case cases[] { { "left", &ChangeScheduler::left }, { "echo", &ChangeScheduler::echo } };
    for (const auto& c : cases)
        for (int editTick : { 0, 1559, 1560, 1561, 5000 })
        {
            SchedulerRun run;
            while (run.tick < editTick)
                run.step();
            LeverSlot& slot = run.scheduler.*c.slot;
            slot.target = 3781;
            const int start = run.runUntilStart (slot, 20000);
            EXPECT_EQ (start, nextPhase (editTick, 1560)) << c.name << " edited at " << editTick;

            // Begins at 1 because runUntilStart has already run the first crossfading tick.
            int crossfadeTicks = 1;
            while (slot.isCrossfading())
            {
                EXPECT_EQ (slot.current, 0);
                run.step();
                ++crossfadeTicks;
            }
            EXPECT_EQ (crossfadeTicks, 1201) << "1200 ticks crossfading, idle in the next";
            EXPECT_EQ (slot.current, 3781);
        }
}

TEST (ChangeScheduler, RightDelayStartsAtPhase360)
{
    SchedulerRun run;
    run.scheduler.right.target = 121;
    EXPECT_EQ (run.runUntilStart (run.scheduler.right, 10000), 360);
}

TEST (ChangeScheduler, ATargetMovedDuringACrossfadeIsTakenUpInALaterCycle)
{
    SchedulerRun run;
    run.scheduler.left.target = 1000;
    ASSERT_EQ (run.runUntilStart (run.scheduler.left, 10000), 1560);
    while (run.tick < 1700)
        run.step();
    run.scheduler.left.target = 2000;
    // Runs tick 2760 as well, the 1201st counted from the start at 1560, in which the slot falls
    // idle.
    while (run.tick <= 1560 + 1200)
        run.step();
    EXPECT_EQ (run.scheduler.left.current, 1000) << "first finishes the running crossfade";
    EXPECT_FALSE (run.scheduler.left.isCrossfading());
    EXPECT_EQ (run.runUntilStart (run.scheduler.left, 10000), 1560 + cycle);
    EXPECT_EQ (run.scheduler.left.next, 2000);
}

TEST (ChangeScheduler, OneChangeStartsPerDecisionPhaseLeftBeforeEcho)
{
    SchedulerRun run;
    run.scheduler.left.target = 500;
    run.scheduler.echo.target = 600;
    EXPECT_EQ (run.runUntilStart (run.scheduler.left, 10000), 1560);
    // This search continues from tick 1561, so it also shows that echo did not start together with
    // left.
    EXPECT_EQ (run.runUntilStart (run.scheduler.echo, 10000), 1560 + cycle);
}

TEST (ChangeScheduler, PredelayWaitsForQuietRightDelay)
{
    struct Case
    {
        const char* name;
        std::function<void (SchedulerRun&)> setUp;
        int expectedStart;
    };
    const Case cases[] {
        { "alone: 1200 ticks after it is seen", [] (SchedulerRun&) {}, 1560 + 1200 },
        { "right change waiting: 6000 ticks later",
          [] (SchedulerRun& run) {
              // Phase 360 of the second cycle has passed by then, so the right change is still
              // waiting when the predelay is seen at cycle + 1560.
              while (run.tick < cycle + 1000)
                  run.step();
              run.scheduler.right.target = 121;
          },
          cycle + 1560 + 6000 },
        { "right crossfade started under 2400 ticks ago: 6000 ticks later",
          [] (SchedulerRun& run) {
              // The right crossfade starts at 360, just 1200 ticks before the predelay is seen at
              // 1560.
              run.scheduler.right.target = 121;
              while (run.tick < 400)
                  run.step();
          },
          1560 + 6000 },
        { "right crossfade long past: 1200 ticks later",
          [] (SchedulerRun& run) {
              // Tick 3000 is past the first decision at 1560, so the predelay is first seen one
              // cycle later.
              run.scheduler.right.target = 121;
              while (run.tick < 3000)
                  run.step();
          },
          1560 + cycle + 1200 },
    };
    for (const auto& c : cases)
    {
        SchedulerRun run;
        c.setUp (run);
        // Set after the preparation, so the tick setUp stops at decides which cycle first sees the
        // change.
        run.scheduler.predelay.target = 1548;
        EXPECT_EQ (run.runUntilStart (run.scheduler.predelay, 30000), c.expectedStart) << c.name;
        EXPECT_FALSE (run.scheduler.isPredelayPending());
        EXPECT_FALSE (run.scheduler.left.isCrossfading() || run.scheduler.right.isCrossfading()) << c.name;
    }
}
} // namespace halyard

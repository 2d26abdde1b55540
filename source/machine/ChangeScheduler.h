#pragma once

#include "machine/LeverSlot.h"

#include <cstdint>

namespace halyard
{
// Starts lever crossfades at two fixed points of a 2400-tick (100 ms) cycle, so that at most one change
// starts at each point and a predelay change never overlaps a left or right delay crossfade.
class ChangeScheduler
{
public:
    static constexpr int32_t cycleTicks = 2400;
    static constexpr int32_t firstDecisionPhase = 1560;
    static constexpr int32_t secondDecisionPhase = 360;
    static constexpr int32_t maxTicksSinceRightChange = 100000;

    LeverSlot predelay, left, right, echo;

    void reset() noexcept;
    void jumpToTargets() noexcept;

    // One program tick, in this order: advance the running crossfades, decide at the cycle's decision
    // phases, count the tick.
    void tick (int32_t phase) noexcept
    {
        advance();
        if (phase == firstDecisionPhase)
            decideAtFirstPhase();
        else if (phase == secondDecisionPhase)
            decideAtSecondPhase();
        countTick();
    }

    bool isPredelayPending() const noexcept { return pending; }

private:
    void advance() noexcept
    {
        left.advance();
        right.advance();
        predelay.advance();
        echo.advance();
    }

    void decideAtFirstPhase() noexcept;
    void decideAtSecondPhase() noexcept;

    void countTick() noexcept
    {
        if (ticksSinceRightChange < maxTicksSinceRightChange)
            ++ticksSinceRightChange;
    }

    bool pending = false;
    int32_t countdown = 0;
    int32_t ticksSinceRightChange = maxTicksSinceRightChange;
};
} // namespace halyard

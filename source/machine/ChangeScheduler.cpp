/*
 * Decides which lever may start its crossfade at each decision point. Left, echo and predelay
 * compete at the first point, in that order; a predelay change is only noted there and starts at a
 * second point, where it otherwise gives way to right.
 */
#include "machine/ChangeScheduler.h"

#include <initializer_list>

namespace halyard
{
void ChangeScheduler::reset() noexcept
{
    for (auto* slot : { &predelay, &left, &right, &echo })
        slot->counter = 0;
    pending = false;
    countdown = 0;
    // Starts at the ceiling, so that right counts as long idle.
    ticksSinceRightChange = maxTicksSinceRightChange;
}

void ChangeScheduler::jumpToTargets() noexcept
{
    for (auto* slot : { &predelay, &left, &right, &echo })
        slot->jumpToTarget();
}

void ChangeScheduler::decideAtFirstPhase() noexcept
{
    if (left.wantsChange() && ! left.isCrossfading() && ! predelay.isCrossfading())
    {
        left.startCrossfade();
    }
    else if (echo.wantsChange() && ! echo.isCrossfading() && ! predelay.isCrossfading())
    {
        echo.startCrossfade();
    }
    else if (predelay.wantsChange() && ! pending)
    {
        pending = true;
        const bool rightBusy = right.wantsChange() || ticksSinceRightChange < cycleTicks;
        // With 2, two second points pass, at which right may still start, and predelay can start
        // at the third.
        countdown = rightBusy ? 2 : 0;
    }
}

void ChangeScheduler::decideAtSecondPhase() noexcept
{
    if (pending)
    {
        if (countdown == 0 && ! left.isCrossfading() && ! right.isCrossfading())
        {
            pending = false;
            if (predelay.wantsChange())
                predelay.startCrossfade();
            // Keeps right from starting alongside the predelay.
            return;
        }
        if (countdown > 0)
            --countdown;
    }

    if (right.wantsChange() && ! right.isCrossfading() && ! predelay.isCrossfading())
    {
        right.startCrossfade();
        ticksSinceRightChange = 0;
    }
}
} // namespace halyard

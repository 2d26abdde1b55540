#pragma once

#include <cstdint>

namespace halyard
{
inline constexpr int32_t leverCrossfadeTicks = 1200;

// One scheduled lever (predelay, left delay, right delay or echo time), in program ticks. A change
// crossfades from `current` to `next` while `counter` runs from 1 to 1200.
struct LeverSlot
{
    int32_t target = 0;
    int32_t current = 0;
    int32_t next = 0;
    int32_t counter = 0; // 0 = idle

    bool isCrossfading() const noexcept { return counter != 0; }
    bool wantsChange() const noexcept { return target != current; }

    // Weight of the tap at `next`; meaningful while crossfading.
    float fraction() const noexcept { return static_cast<float> (counter - 1) * (1.0f / leverCrossfadeTicks); }

    void startCrossfade() noexcept
    {
        next = target;
        counter = 1;
    }

    void advance() noexcept
    {
        if (counter == 0)
            return;
        if (++counter > leverCrossfadeTicks)
        {
            current = next;
            counter = 0;
        }
    }

    void jumpToTarget() noexcept { current = next = target; }
};
} // namespace halyard

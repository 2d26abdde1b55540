#pragma once

#include "machine/DelayLine.h"
#include "machine/LeverSlot.h"
#include "machine/Stereo.h"
#include "machine/ToneFilter.h"

#include <cstdint>

namespace halyard
{
// Program 4: one echo with negative feedback, taken 653 ticks after the predelay through a tone filter.
// Each repeat comes E ticks after the previous one, inverted and scaled by the REPEATS gain.
class EchoProgram
{
public:
    static constexpr int32_t inputTapTicks = 653;

    // Echo time in ticks for an echo step (0..63, clamped).
    static int32_t stepTicks (int32_t step) noexcept;
    // Feedback gain for a REPEATS step (the "hf" lever, 0..3, clamped).
    static float feedbackGainFor (int32_t repeats) noexcept;

    void prepare();
    // Zeroes both echo lines and the tone filter.
    void clear (bool resetPositions) noexcept;
    void setRepeats (int32_t repeats) noexcept { feedbackGain = feedbackGainFor (repeats); }

    // Sounds on the FRONT pair only (blend 1), the same signal on both sides.
    StereoSample process (float in, DelayLine& programLine, const LeverSlot& predelay, const LeverSlot& echoTime,
                          float frontBlend) noexcept;

private:
    float echoAt (int32_t echoTicks) const noexcept;

    DelayLine inputLine, feedbackLine;
    ToneFilter<echoTone> toneFilter;
    float feedbackGain = feedbackGainFor (0);
};
} // namespace halyard

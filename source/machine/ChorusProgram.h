#pragma once

#include "machine/DelayLine.h"
#include "machine/DriftModulator.h"
#include "machine/LeverSlot.h"
#include "machine/Stereo.h"

#include <array>
#include <cstdint>

namespace halyard
{
// Program 3: four taps of the program line whose delays drift at random, mixed to left and right by one
// of four modes (I to IV). A mode change crossfades over 1200 ticks. No direct signal.
class ChorusProgram
{
public:
    // Mode 0 with no crossfade.
    void reset() noexcept;
    // Takes a mode (0..3, clamped) at once.
    void jumpToMode (int32_t mode) noexcept;

    // FRONT (blend 1) carries the mode's left and right mixes, REAR (blend 0) 0.70711 times their sum on
    // both sides.
    StereoSample process (float in, DelayLine& programLine, const LeverSlot& predelay, int32_t modeLever,
                          const DriftModulators& drift, float frontBlend) noexcept;

private:
    struct Weights
    {
        std::array<float, 4> left, right;
    };

    Weights advanceModeCrossfade (int32_t target) noexcept;

    int32_t mode = 0;
    float crossfade = 0.0f;
    int32_t sourceMode = noSource;

    static constexpr int32_t noSource = -1;
};
} // namespace halyard

#pragma once

#include "machine/DelayLine.h"
#include "machine/LeverSlot.h"
#include "machine/Stereo.h"
#include "machine/ToneFilter.h"

#include <array>

namespace halyard
{
// Program 5: a fixed wash that decays by 60 dB in 10 s. Five parallel combs feed two allpass pairs (sum
// and alternating difference), a cross stage spreads the sum to both sides; FRONT adds two direct taps,
// REAR a delayed difference branch. Only the predelay lever acts.
class SpaceProgram
{
public:
    void prepare();
    // Zeroes all lines and the tone filter.
    void clear (bool resetPositions) noexcept;

    // frontBlend: 1 = FRONT pair, 0 = REAR pair.
    StereoSample process (float in, DelayLine& programLine, const LeverSlot& predelay, float frontBlend) noexcept;

private:
    // Two nested allpasses in series.
    struct AllpassPair
    {
        DelayLine first, second;
        float process (float in) noexcept;
        void clear (bool resetPositions) noexcept;
    };

    std::array<float, 5> runCombs (float in) noexcept;

    ToneFilter<echoTone> toneFilter;
    DelayLine inputLine;
    std::array<DelayLine, 5> combs;
    std::array<float, 5> combGains {};
    AllpassPair sumPair, differencePair;
    DelayLine branchDelay, crossX, crossY;
};
} // namespace halyard

#pragma once

#include "machine/KaiserSincTable.h"

#include <cstdint>
#include <vector>

namespace halyard
{
// Band-limited rate converter with a Kaiser-windowed sinc kernel. Each pushed input sample delivers
// zero or more output samples, in order, to the sink given to push.
class Resampler
{
public:
    // Half-width of the kernel in input samples for a conversion between these rates.
    static int halfWidthFor (double inputRate, double outputRate) noexcept;

    void setUp (double inputRate, double outputRate);
    void reset() noexcept;

    template <typename Sink>
    void push (float x, Sink&& sink) noexcept
    {
        ring[writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
        position -= 1.0;
        while (position <= -halfWidthAsDouble)
        {
            sink (interpolate());
            position += step;
        }
    }

    int halfWidth() const noexcept { return halfWidthInSamples; }

private:
    float interpolate() const noexcept;

    const float* table = kaiserSincTable().data();
    double step = 1.0;
    double cutoff = 1.0;
    double cutoffTimesPoints = kaiserSincPointsPerCrossing;
    int halfWidthInSamples = kaiserSincZeroCrossings;
    double halfWidthAsDouble = kaiserSincZeroCrossings;
    std::vector<float> ring;
    uint32_t mask = 0;
    uint32_t writeIndex = 0;
    double position = 1.0;
};
} // namespace halyard

#pragma once

#include "machine/KaiserSincTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace halyard
{
// Half-width of the kernel in input samples for a conversion between these rates.
int resamplerHalfWidth (double inputRate, double outputRate) noexcept;

// Band-limited rate converter with a Kaiser-windowed sinc kernel, for frames of one or more channels
// that move in step. Each pushed input frame delivers zero or more output frames, in order, to the
// sink given to push. The channels share the kernel weights; each channel's sum is the one a converter
// of its own would form.
template <std::size_t Channels>
class Resampler
{
public:
    using Frame = std::array<float, Channels>;

    void setUp (double inputRate, double outputRate)
    {
        step = inputRate / outputRate;
        cutoffTimesPoints = std::min (outputRate / inputRate, 1.0) * kaiserSincPointsPerCrossing;
        halfWidth = resamplerHalfWidth (inputRate, outputRate);
        const auto capacity = std::bit_ceil (static_cast<uint32_t> (2 * halfWidth + 4));
        mask = capacity - 1;
        ring.assign (2 * capacity * Channels, 0.0);
        reset();
    }

    void reset() noexcept
    {
        std::fill (ring.begin(), ring.end(), 0.0);
        writeIndex = 0;
        position = 1.0;
    }

    template <typename Sink>
    void push (const Frame& x, Sink&& sink) noexcept
    {
        store (x);
        position -= 1.0;
        while (position <= -halfWidth)
        {
            sink (interpolate());
            position += step;
        }
    }

private:
    // Each frame is stored twice, one capacity apart, so that the taps read backwards without wrapping.
    void store (const Frame& x) noexcept
    {
        const uint32_t capacity = mask + 1;
        for (std::size_t c = 0; c < Channels; ++c)
            ring[writeIndex * Channels + c] = ring[(writeIndex + capacity) * Channels + c] = x[c];
        newest = writeIndex + capacity;
        writeIndex = (writeIndex + 1) & mask;
    }

    // Weighted sum over every input frame within the kernel's reach of the output position, normalised
    // by the sum of the weights so that the gain at DC is exactly 1 for every fractional position. Taps
    // beyond the kernel read the table's zero padding, so the loop carries no branch.
    Frame interpolate() const noexcept
    {
        // Here the position lies in (-N - 1, -N], so the taps run from ceil(-position - N), that is 0 or 1,
        // to floor(N - position) = 2N (a rounding up to 2N + 1 would only add a tap of weight 0).
        const int lo = position == -halfWidth ? 0 : 1;
        const int hi = 2 * halfWidth;
        const double* frame = ring.data() + (newest - static_cast<uint32_t> (lo)) * Channels;
        double distance = lo + position; // exact: |lo + position| never exceeds |position|
        std::array<double, Channels> total {};
        double sum = 0.0;
        for (int k = lo; k <= hi; ++k, distance += 1.0, frame -= Channels)
        {
            const double u = std::abs (distance) * cutoffTimesPoints;
            const int j = static_cast<int> (u);
            const KernelPoint& point = points[(std::size_t) j];
            const double w = point.value + point.slope * (u - j);
            for (std::size_t c = 0; c < Channels; ++c)
                total[c] += w * frame[c];
            sum += w;
        }
        Frame out;
        for (std::size_t c = 0; c < Channels; ++c)
            out[c] = static_cast<float> (total[c] / sum);
        return out;
    }

    const KernelPoint* points = kaiserSincKernelPoints().data();
    double step = 1.0;
    double cutoffTimesPoints = kaiserSincPointsPerCrossing;
    int halfWidth = kaiserSincZeroCrossings;
    std::vector<double> ring; // input samples, exactly as pushed
    uint32_t mask = 0;
    uint32_t writeIndex = 0;
    uint32_t newest = 0;
    double position = 1.0;
};
} // namespace halyard

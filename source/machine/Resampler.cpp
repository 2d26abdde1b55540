#include "machine/Resampler.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace halyard
{
namespace
{
    double cutoffFor (double inputRate, double outputRate) noexcept
    {
        return std::min (outputRate / inputRate, 1.0);
    }
} // namespace

int Resampler::halfWidthFor (double inputRate, double outputRate) noexcept
{
    return static_cast<int> (std::ceil (kaiserSincZeroCrossings / cutoffFor (inputRate, outputRate)));
}

void Resampler::setUp (double inputRate, double outputRate)
{
    step = inputRate / outputRate;
    cutoff = cutoffFor (inputRate, outputRate);
    cutoffTimesPoints = cutoff * kaiserSincPointsPerCrossing;
    halfWidthInSamples = halfWidthFor (inputRate, outputRate);
    halfWidthAsDouble = halfWidthInSamples;
    const auto capacity = std::bit_ceil (static_cast<uint32_t> (2 * halfWidthInSamples + 4));
    ring.assign (capacity, 0.0f);
    mask = capacity - 1;
    reset();
}

void Resampler::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
    position = 1.0;
}

// Weighted sum over every input sample within the kernel's reach of the output position, normalised by
// the sum of the weights so that the gain at DC is exactly 1 for every fractional position. Taps beyond
// the kernel read the table's zero padding, so the loop carries no branch.
float Resampler::interpolate() const noexcept
{
    const int lo = static_cast<int> (std::ceil (-position - halfWidthAsDouble));
    const int hi = static_cast<int> (std::floor (halfWidthAsDouble - position));
    const uint32_t newest = writeIndex - 1;
    double total = 0.0;
    double sum = 0.0;
    for (int k = lo; k <= hi; ++k)
    {
        const double u = std::abs (k + position) * cutoffTimesPoints;
        const int j = static_cast<int> (u);
        const double w = table[j] + static_cast<double> (table[j + 1] - table[j]) * (u - j);
        total += w * ring[(newest - static_cast<uint32_t> (k)) & mask];
        sum += w;
    }
    return static_cast<float> (total / sum);
}
} // namespace halyard

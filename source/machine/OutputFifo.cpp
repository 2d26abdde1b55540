#include "machine/OutputFifo.h"

#include "machine/Resampler.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace halyard
{
bool runsAtCoreRate (double hostRate) noexcept
{
    return std::abs (hostRate - coreRate) < 1e-6;
}

int resamplingLatency (double hostRate) noexcept
{
    if (runsAtCoreRate (hostRate))
        return 0;
    const int inputHalfWidth = Resampler::halfWidthFor (hostRate, coreRate);
    const int outputHalfWidth = Resampler::halfWidthFor (coreRate, hostRate);
    return inputHalfWidth + static_cast<int> (std::ceil (outputHalfWidth * hostRate / coreRate)) + 4;
}

void OutputFifo::prepare (int latency)
{
    latencySamples = latency;
    const auto size = std::bit_ceil (static_cast<uint64_t> (latency + 64));
    left.assign (size, 0.0f);
    right.assign (size, 0.0f);
    mask = size - 1;
    reset();
}

void OutputFifo::reset() noexcept
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    leftWriteCount = rightWriteCount = 0;
    readCount = -latencySamples;
}
} // namespace halyard

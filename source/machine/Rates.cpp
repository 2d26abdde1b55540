#include "machine/Rates.h"

#include "machine/Resampler.h"

#include <algorithm>
#include <cmath>

namespace halyard
{
bool runsAtCoreRate (double hostRate) noexcept
{
    return std::abs (hostRate - coreRate) < 1e-6;
}

// The kernels' half-widths plus a margin for the output arriving in bursts of one core sample's worth
// of host samples. Four samples cover the bursts up to 192 kHz; above that the margin grows with the
// burst, else the FIFO would run dry and the output would drop to zero every core sample.
int resamplingLatency (double hostRate) noexcept
{
    if (runsAtCoreRate (hostRate))
        return 0;
    const int inputHalfWidth = resamplerHalfWidth (hostRate, coreRate);
    const int outputHalfWidth = resamplerHalfWidth (coreRate, hostRate);
    const double hostSamplesPerCoreSample = hostRate / coreRate;
    const int burstMargin = std::max (4, static_cast<int> (std::ceil (hostSamplesPerCoreSample)));
    return inputHalfWidth + static_cast<int> (std::ceil (outputHalfWidth * hostRate / coreRate)) + burstMargin;
}
} // namespace halyard

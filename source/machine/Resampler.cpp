#include "machine/Resampler.h"

#include <numeric>

namespace halyard
{
namespace
{
    // Every rate of the 44.1 and 48 kHz families from 11.025 kHz up repeats within 640 phases, with a
    // table under 256 KiB. An odd rate such as 44056 Hz repeats only after thousands of phases and
    // would hold megabytes per machine, most of it out of cache, so it computes each output's weights.
    constexpr int64_t maxPhases = 1024;
    constexpr std::size_t maxPhaseTableBytes = std::size_t { 1 } << 20;
    constexpr double maxWholeRate = 1e9; // keeps products of rates and tap counts far from overflow

    bool isWholeRate (double rate) noexcept { return rate >= 1.0 && rate <= maxWholeRate && rate == std::floor (rate); }
} // namespace

int resamplerHalfWidth (double inputRate, double outputRate) noexcept
{
    const double cutoff = std::min (outputRate / inputRate, 1.0);
    return static_cast<int> (std::ceil (kaiserSincZeroCrossings / cutoff));
}

std::optional<RateRatio> wholeRateRatio (double inputRate, double outputRate) noexcept
{
    if (! isWholeRate (inputRate) || ! isWholeRate (outputRate))
        return std::nullopt;
    const auto input = static_cast<int64_t> (inputRate);
    const auto output = static_cast<int64_t> (outputRate);
    const int64_t divisor = std::gcd (input, output);
    return RateRatio { input / divisor, output / divisor };
}

bool takesPhaseTable (const std::optional<RateRatio>& ratio, int rowLength) noexcept
{
    return ratio && ratio->output <= maxPhases
           && static_cast<std::size_t> (ratio->output * rowLength) * sizeof (double) <= maxPhaseTableBytes;
}
} // namespace halyard

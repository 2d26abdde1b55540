#include "machine/Resampler.h"

namespace halyard
{
int resamplerHalfWidth (double inputRate, double outputRate) noexcept
{
    const double cutoff = std::min (outputRate / inputRate, 1.0);
    return static_cast<int> (std::ceil (kaiserSincZeroCrossings / cutoff));
}
} // namespace halyard

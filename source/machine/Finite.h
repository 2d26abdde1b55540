#pragma once

#include <cmath>
#include <limits>

namespace halyard
{
// x, or 0 for a NaN or an infinity. A comparison rather than std::isfinite, so that loops over it
// vectorise.
inline float finiteOrZero (float x) noexcept { return std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f; }

// Whether no sample is a NaN or an infinity; the same comparison, in a loop that vectorises.
inline bool allFinite (const float* samples, int count) noexcept
{
    int finite = 1;
    for (int i = 0; i < count; ++i)
        finite &= std::abs (samples[i]) <= std::numeric_limits<float>::max();
    return finite != 0;
}
} // namespace halyard

#pragma once

#include <cmath>
#include <limits>

namespace halyard
{
// x, or 0 for a NaN or an infinity. A comparison rather than std::isfinite, so that loops over it
// vectorise.
inline float finiteOrZero (float x) noexcept { return std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f; }
} // namespace halyard

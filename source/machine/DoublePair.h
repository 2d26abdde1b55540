#pragma once

#include <cmath>

namespace halyard
{
// Two doubles in one vector register, for the left and right channels of a stage that treats both
// alike. Every operation works on each lane exactly as it would on a plain double.
using DoublePair = double __attribute__ ((vector_size (2 * sizeof (double))));

inline bool allFinite (double x) noexcept { return std::isfinite (x); }
inline bool allFinite (DoublePair x) noexcept { return std::isfinite (x[0]) && std::isfinite (x[1]); }

inline double roundedToFloat (double x) noexcept { return static_cast<float> (x); }
// Converted as whole vectors: built lane by lane, g++ 12 at -O3 can lose the rounding.
inline DoublePair roundedToFloat (DoublePair x) noexcept
{
    using FloatPair = float __attribute__ ((vector_size (2 * sizeof (float))));
    return __builtin_convertvector (__builtin_convertvector (x, FloatPair), DoublePair);
}
} // namespace halyard

#pragma once

#include <cmath>

namespace exchange
{
// The normalised value the programs that save settings for another system give the parameter at
// host index i: spread over the range and different from every default.
inline float distinctiveValue (int i) { return 0.05f + std::fmod (0.1f + 0.37f * static_cast<float> (i), 0.9f); }
} // namespace exchange

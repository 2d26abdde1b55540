#pragma once

#include <array>

namespace halyard
{
inline constexpr int kaiserSincZeroCrossings = 12;
inline constexpr int kaiserSincPointsPerCrossing = 256;

// t[0..3073] holds the windowed sinc; t[3072] onwards are 0. The zeros run on past the kernel's edge
// so that a Resampler can read the taps at its outer edge without a bounds check.
inline constexpr int kaiserSincTableSize = kaiserSincZeroCrossings * kaiserSincPointsPerCrossing + 2;
inline constexpr int kaiserSincPaddedSize = (kaiserSincZeroCrossings + 2) * kaiserSincPointsPerCrossing;

using KaiserSincTable = std::array<float, kaiserSincPaddedSize>;

// Sinc over 12 zero crossings each side, Kaiser window with beta 9, 256 points per crossing.
// Built once per process on first use (thread-safe) and shared by every Resampler.
const KaiserSincTable& kaiserSincTable() noexcept;

// The table prepared for linear interpolation: t[j] and the single-precision difference t[j+1] - t[j],
// both widened to double, so that the weight at u is value + slope * (u - j).
struct KernelPoint
{
    double value;
    double slope;
};

using KernelPoints = std::array<KernelPoint, kaiserSincPaddedSize - 1>;

const KernelPoints& kaiserSincKernelPoints() noexcept;
} // namespace halyard

/*
 * Seeds the converter's running state and hands out its meters; reset leaves peak and clipCount
 * alone, so a reading survives until it is taken.
 */
#include "machine/InputConverter.h"

#include <cmath>

namespace halyard
{
void InputConverter::reset() noexcept
{
    emphasisPair.reset();
    range = 1;
    hold = rangeHoldTicks;
    // Must not be 0, since the shift-and-xor generator would then stay at 0.
    noiseState = 11400714819323198485ull;
    hissLevel = std::pow (10.0, -90.63 / 20.0);
}

double InputConverter::takePeak() noexcept
{
    const double value = peak;
    peak = 0.0;
    return value;
}

int32_t InputConverter::takeClipCount() noexcept
{
    const int32_t value = clipCount;
    clipCount = 0;
    return value;
}
} // namespace halyard

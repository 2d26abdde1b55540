#pragma once

#include "machine/Emphasis.h"

namespace halyard
{
// Clip stage of one output, or of two side by side as a DoublePair: emphasis, hard limit at the clip
// level (not counted), de-emphasis, and the result rounded to single precision.
template <typename Sample = double>
struct OutputConverter
{
    EmphasisPair<Sample> emphasisPair;

    Sample process (Sample in) noexcept
    {
        const Sample e = emphasisPair.emphasise (in);
        return roundedToFloat (emphasisPair.deEmphasise (clipToLevel (e)));
    }

    void reset() noexcept { emphasisPair.reset(); }
};
} // namespace halyard

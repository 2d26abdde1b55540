#pragma once

#include "machine/Emphasis.h"

namespace halyard
{
// Clip stage of one output: emphasis, hard limit at the clip level (not counted), de-emphasis.
struct OutputConverter
{
    EmphasisPair emphasisPair;

    float process (float in) noexcept
    {
        const double e = emphasisPair.emphasise (in);
        return static_cast<float> (emphasisPair.deEmphasise (clipToLevel (e)));
    }

    void reset() noexcept { emphasisPair.reset(); }
};
} // namespace halyard

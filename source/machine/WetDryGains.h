#pragma once

#include <algorithm>

namespace halyard
{
// The wet and dry gains the processor mixes with; a change ramps linearly over a given number of samples.
struct WetDryGains
{
    float wet = 0.0f, dry = 1.0f;
    float wetTarget = 0.0f, dryTarget = 1.0f;
    float wetStep = 0.0f, dryStep = 0.0f;
    int remaining = 0;

    void jumpToTargets() noexcept
    {
        wet = wetTarget;
        dry = dryTarget;
    }

    void startRamp (float samples) noexcept
    {
        wetStep = (wetTarget - wet) / samples;
        dryStep = (dryTarget - dry) / samples;
        remaining = static_cast<int> (samples);
    }

    void advance() noexcept
    {
        if (remaining <= 0)
            return;
        if (--remaining == 0)
        {
            jumpToTargets();
            return;
        }
        wet += wetStep;
        dry += dryStep;
    }

    // Advances over a block, with the gains after each sample.
    void advance (float* wetGains, float* dryGains, int numSamples) noexcept
    {
        int i = 0;
        for (; i < numSamples && remaining > 0; ++i)
        {
            advance();
            wetGains[i] = wet;
            dryGains[i] = dry;
        }
        std::fill (wetGains + i, wetGains + numSamples, wet);
        std::fill (dryGains + i, dryGains + numSamples, dry);
    }
};
} // namespace halyard

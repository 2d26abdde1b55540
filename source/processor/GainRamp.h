#pragma once

namespace halyard
{
// A linear gain ramp; a new target restarts the ramp from the value reached.
struct GainRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;

    void snapTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    void rampTo (float value, int samples) noexcept
    {
        if (value == target)
            return;
        target = value;
        remaining = samples;
        step = (value - current) / static_cast<float> (samples);
    }

    bool isRamping() const noexcept { return remaining > 0; }

    float advance() noexcept
    {
        if (remaining > 0)
        {
            if (--remaining == 0)
                current = target;
            else
                current += step;
        }
        return current;
    }
};
} // namespace halyard

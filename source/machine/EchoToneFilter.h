#pragma once

namespace halyard
{
// Low-pass voicing of the echo input: DC gain about 0.7426 (-2.6 dB), about -5.8 dB at 10 kHz.
struct EchoToneFilter
{
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f; // previous inputs
    float y1 = 0.0f;                        // previous output

    float process (float x) noexcept
    {
        const float y = 0.47245f * x + 0.6809f * a1 + 0.12107f * a2 + 0.02139f * a3 - 0.745f * y1;
        a3 = a2;
        a2 = a1;
        a1 = x;
        y1 = y;
        return y;
    }

    void reset() noexcept { a1 = a2 = a3 = y1 = 0.0f; }
};
} // namespace halyard

#pragma once

namespace halyard
{
// Coefficients of a tone filter: y = b0·x + b1·x1 + b2·x2 + b3·x3 − a1·y1.
struct ToneCoefficients
{
    float b0, b1, b2, b3, a1;
};

// The echo and space input: DC gain about 0.7426 (-2.6 dB), about -5.8 dB at 10 kHz.
inline constexpr ToneCoefficients echoTone { 0.47245f, 0.6809f, 0.12107f, 0.02139f, 0.745f };
// The reverb input: the same shape at unity DC gain.
inline constexpr ToneCoefficients reverbTone { 0.6364f, 0.91678f, 0.16307f, 0.02875f, 0.745f };

// Low-pass voicing of a program's input, in single precision.
template <const ToneCoefficients& c>
struct ToneFilter
{
    float x1 = 0.0f, x2 = 0.0f, x3 = 0.0f; // previous inputs
    float y1 = 0.0f;                        // previous output

    float process (float x) noexcept
    {
        const float y = c.b0 * x + c.b1 * x1 + c.b2 * x2 + c.b3 * x3 - c.a1 * y1;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y1 = y;
        return y;
    }

    void reset() noexcept { x1 = x2 = x3 = y1 = 0.0f; }
};
} // namespace halyard

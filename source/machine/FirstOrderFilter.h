#pragma once

namespace halyard
{
// First-order section in single precision: y = b0·x + b1·x1 − a1·y1. Passes the signal unchanged until
// designed.
struct FirstOrderFilter
{
    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
    float x1 = 0.0f, y1 = 0.0f;

    float process (float x) noexcept
    {
        const float y = b0 * x + b1 * x1 - a1 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void setCoefficients (double newB0, double newB1, double newA1) noexcept
    {
        b0 = static_cast<float> (newB0);
        b1 = static_cast<float> (newB1);
        a1 = static_cast<float> (newA1);
    }

    void copyCoefficients (const FirstOrderFilter& other) noexcept
    {
        b0 = other.b0;
        b1 = other.b1;
        a1 = other.a1;
    }

    void reset() noexcept { x1 = y1 = 0.0f; }
};
} // namespace halyard

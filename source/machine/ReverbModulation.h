#pragma once

#include <array>
#include <cstdint>

namespace halyard
{
// Moves the reverb's modulated taps: three triangle sweeps of `excursion` ticks whose rates are redrawn at
// random every update period (a negative draw reverses the travel until the next one).
class ReverbModulation
{
public:
    struct Shape
    {
        double excursionTicks;
        double updatePeriodMs;
    };

    explicit ReverbModulation (Shape modulationShape) noexcept : shape (modulationShape) {}

    void reset() noexcept;

    // One tick; returns the three tap offsets in ticks.
    std::array<double, 3> advance() noexcept;

private:
    void drawRates() noexcept;
    double nextUniform() noexcept;
    void moveTriangle (int k) noexcept;

    const Shape shape;
    std::array<double, 3> positions {};
    std::array<bool, 3> rising {};
    std::array<double, 3> rates {};
    uint32_t randomState = 0;
    int32_t countdown = 0;
};
} // namespace halyard

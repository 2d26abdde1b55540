#pragma once

#include <array>
#include <cstdint>

namespace halyard
{
// Moves the reverb's modulated taps: three triangle sweeps of `excursion` ticks whose rates are redrawn at
// random every update period (a negative draw reverses the travel until the next one), plus an optional
// sine term.
class ReverbModulation
{
public:
    struct Shape
    {
        double excursionTicks;
        double sineDepthTicks; // 0: no sine term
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
    void addSines (std::array<double, 3>& offsets) noexcept;

    const Shape shape;
    std::array<double, 3> positions {};
    std::array<bool, 3> rising {};
    std::array<double, 3> rates {};
    std::array<double, 3> sinePhases {};
    uint32_t randomState = 0;
    int32_t countdown = 0;
};
} // namespace halyard

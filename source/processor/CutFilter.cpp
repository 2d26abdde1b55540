#include "processor/CutFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halyard
{
namespace
{
    constexpr double damping = 1.41421356237;
}

void CutFilter::init (double rate) noexcept
{
    sampleRate = rate;
    glide = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));
    fadeStep = 1.0 / (0.02 * sampleRate);
    reset();
}

void CutFilter::reset() noexcept
{
    s1 = s2 = {};
    if (enabled)
    {
        fade = 1.0;
        frequency = targetFrequency;
    }
    else
    {
        fade = 0.0;
    }
    logFrequency = std::log (frequency);
    computeCoefficients();
}

void CutFilter::set (double newFrequency, bool on) noexcept
{
    enabled = on;
    if (! on)
        return;

    const auto clamped = std::clamp (newFrequency, 10.0, 0.45 * sampleRate);
    if (fade == 0.0)
    {
        frequency = clamped;
        logFrequency = std::log (clamped);
        computeCoefficients();
    }
    targetFrequency = clamped;
    targetLogFrequency = std::log (clamped);
}

void CutFilter::computeCoefficients() noexcept
{
    const auto g = std::tan (std::numbers::pi * frequency / sampleRate);
    a1 = 1.0 / (1.0 + g * (g + damping));
    a2 = g * a1;
    a3 = g * a2;
}

void CutFilter::process (float& left, float& right) noexcept
{
    if (enabled && fade < 1.0)
    {
        fade = std::min (fade + fadeStep, 1.0);
    }
    else if (! enabled && fade > 0.0)
    {
        fade = std::max (fade - fadeStep, 0.0);
        if (fade == 0.0)
        {
            s1 = s2 = {};
            return;
        }
    }

    const auto targetLog = targetLogFrequency;
    if (std::abs (targetLog - logFrequency) > 1e-6)
    {
        logFrequency += (targetLog - logFrequency) * glide;
        frequency = std::exp (logFrequency);
        computeCoefficients();
    }
    else if (frequency != targetFrequency)
    {
        frequency = targetFrequency;
        logFrequency = targetLog;
        computeCoefficients();
    }

    // Both channels side by side, so the compiler can run them as one vector.
    const double x[2] = { left, right };
    double y[2];
    for (size_t c = 0; c < 2; ++c)
    {
        const auto r = x[c] - s2[c];
        const auto p = a1 * s1[c] + a2 * r;
        const auto q = s2[c] + a2 * s1[c] + a3 * r;
        s1[c] = 2.0 * p - s1[c];
        s2[c] = 2.0 * q - s2[c];
        const auto filtered = isHighPass ? x[c] - damping * p - q : q;
        y[c] = x[c] + (filtered - x[c]) * fade;
    }
    left = static_cast<float> (y[0]);
    right = static_cast<float> (y[1]);
}
} // namespace halyard

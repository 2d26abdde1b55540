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
    leftS1 = leftS2 = rightS1 = rightS2 = 0.0;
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

double CutFilter::filtered (double x, double& s1, double& s2) const noexcept
{
    const auto r = x - s2;
    const auto p = a1 * s1 + a2 * r;
    const auto q = s2 + a2 * s1 + a3 * r;
    s1 = 2.0 * p - s1;
    s2 = 2.0 * q - s2;
    return isHighPass ? x - damping * p - q : q;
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
            leftS1 = leftS2 = rightS1 = rightS2 = 0.0;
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

    const double x[2] = { left, right };
    const double y[2] = { filtered (x[0], leftS1, leftS2), filtered (x[1], rightS1, rightS2) };
    left = static_cast<float> (x[0] + (y[0] - x[0]) * fade);
    right = static_cast<float> (x[1] + (y[1] - x[1]) * fade);
}
} // namespace halyard

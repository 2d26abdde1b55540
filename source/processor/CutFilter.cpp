/*
 * Filters a stereo pair in place, high-pass or low-pass, smoothing cutoff changes and switching
 * sample by sample. set stores targets, clamped by the rate that init stored, and process moves
 * the frequency and the fade towards them. Once faded out, process leaves samples untouched until
 * set enables the filter again.
 */
#include "processor/CutFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halyard
{
void CutFilter::init (double rate) noexcept
{
    sampleRate = rate;
    // At 48000 Hz, 20 ms is 960 samples: the glide covers about 63 % of the log distance in that
    // time, the fade its whole range.
    glide = 1.0 - std::exp (-1.0 / (0.02 * sampleRate));
    fadeStep = 1.0 / (0.02 * sampleRate);
    reset();
}

void CutFilter::reset() noexcept
{
    core.s1 = core.s2 = DoublePair {};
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
    // Set again every block, mostly to the frequency it already has.
    if (clamped != targetFrequency)
    {
        targetFrequency = clamped;
        targetLogFrequency = std::log (clamped);
    }
    // At fade 0 the filter is not heard, so it jumps to the new frequency instead of gliding from
    // an old one.
    if (fade == 0.0)
    {
        frequency = clamped;
        logFrequency = targetLogFrequency;
        computeCoefficients();
    }
}

void CutFilter::computeCoefficients() noexcept
{
    core.setCoefficients (std::tan (std::numbers::pi * frequency / sampleRate));
}

template <bool highPass>
inline void CutFilter::filter (float& left, float& right, double wet) noexcept
{
    const auto y = core.filter<highPass> (DoublePair { left, right }, wet);
    left = static_cast<float> (y[0]);
    right = static_cast<float> (y[1]);
}

void CutFilter::process (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples && isRunning(); ++i)
        processSample (left[i], right[i]);
}

void CutFilter::processSample (float& left, float& right) noexcept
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
            // Cleared integrators let the next fade-in start from silence. This sample stays dry,
            // and process stops as isRunning turns false.
            core.s1 = core.s2 = DoublePair {};
            return;
        }
    }

    const auto targetLog = targetLogFrequency;
    if (isGliding())
    {
        logFrequency += (targetLog - logFrequency) * glide;
        frequency = std::exp (logFrequency);
        computeCoefficients();
    }
    else if (frequency != targetFrequency)
    {
        // The glide only approaches its target, so the last step lands exactly on it: isSettled
        // compares for equality.
        frequency = targetFrequency;
        logFrequency = targetLog;
        computeCoefficients();
    }

    if (isHighPass)
        filter<true> (left, right, fade);
    else
        filter<false> (left, right, fade);
}
} // namespace halyard

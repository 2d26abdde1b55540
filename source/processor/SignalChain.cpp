#include "processor/SignalChain.h"

#include "processor/ParameterIds.h"

#include <algorithm>
#include <cmath>

namespace halyard
{
void SignalChain::prepare (double rate, const ChainSettings& settings)
{
    sampleRate = rate;
    preDelayLine.prepare (rate);
    envRelease = 1.0 - std::exp (-1.0 / (0.06 * rate));
    reductionAttack = 1.0 - std::exp (-1.0 / (0.015 * rate));
    reductionFall = 50.0 / rate;
    lowCutFilter.init (rate);
    highCutFilter.init (rate);
    widthRampLength = std::max (1, static_cast<int> (std::lround (0.02 * rate)));
    setSettings (settings);
    reset();
}

void SignalChain::setSettings (const ChainSettings& settings) noexcept
{
    preDelayLine.setDelaySeconds (settings.preDelaySeconds);
    duckAmount = std::clamp (settings.duck, 0.0f, 1.0f);
    lowCutFilter.set (settings.lowCut, settings.lowCut > lowCutOffBelow);
    highCutFilter.set (settings.highCut, settings.highCut < highCutOffAbove);

    const auto width = static_cast<double> (std::clamp (settings.width, 0.0f, 2.0f));
    if (width != widthTarget)
    {
        widthTarget = width;
        widthRemaining = widthRampLength;
        widthStep = (width - widthCurrent) / widthRampLength;
    }
}

void SignalChain::reset() noexcept
{
    preDelayLine.reset();
    env = reductionDb = 0.0;
    lowCutFilter.reset();
    highCutFilter.reset();
    widthCurrent = widthTarget;
    widthRemaining = 0;
}

void SignalChain::processWet (const float* detector, float* left, float* right, int numSamples, bool stereoOut) noexcept
{
    duck (detector, left, right, numSamples);
    if (lowCutFilter.isSettled() && highCutFilter.isSettled())
    {
        CutFilter::processSettledInSeries (lowCutFilter, highCutFilter, left, right, numSamples);
    }
    else
    {
        if (lowCutFilter.isRunning())
            lowCutFilter.process (left, right, numSamples);
        if (highCutFilter.isRunning())
            highCutFilter.process (left, right, numSamples);
    }
    if (stereoOut)
        widen (left, right, numSamples);
}

namespace
{
    // Envelope levels at which the duck target leaves its floor (-50 dBFS) and reaches its top (-20 dBFS).
    const double duckFloor = std::pow (10.0, -50.0 / 20.0) - 1e-12;
    const double duckTop = std::pow (10.0, -20.0 / 20.0) - 1e-12;
    const double decibelsToNepers = std::log (10.0) / 20.0;

    // 0 at -50 dBFS and below, 1 at -20 dBFS and above; the logarithm is needed only in between.
    double duckPosition (double envelope) noexcept
    {
        if (envelope <= duckFloor)
            return 0.0;
        if (envelope >= duckTop)
            return 1.0;
        return std::clamp ((20.0 * std::log10 (envelope + 1e-12) + 50.0) / 30.0, 0.0, 1.0);
    }

    void widenPair (float& left, float& right, double width) noexcept
    {
        const auto mid = (static_cast<double> (left) + right) * 0.5;
        const auto side = (static_cast<double> (left) - right) * 0.5 * width;
        left = static_cast<float> (mid + side);
        right = static_cast<float> (mid - side);
    }
} // namespace

void SignalChain::duck (const float* detector, float* left, float* right, int numSamples) noexcept
{
    // With the duck off and nothing left to release, only the envelope moves.
    if (duckAmount == 0.0f && reductionDb == 0.0)
    {
        for (int i = 0; i < numSamples; ++i)
            env = envelopeAfter (env, detector[i]);
        return;
    }

    // The state lives in locals through the loop, so that it stays in registers.
    auto envelope = env, reduction = reductionDb, gainReduction = gainReductionDb, gain = duckGain;
    const double amount = duckAmount;
    for (int i = 0; i < numSamples; ++i)
    {
        envelope = envelopeAfter (envelope, detector[i]);

        double target = 0.0;
        if (amount != 0.0)
        {
            const auto f = duckPosition (envelope);
            target = (3.0 - 2.0 * f) * f * f * amount * 24.0;
        }

        if (target > reduction)
            reduction += (target - reduction) * reductionAttack;
        else
            reduction = std::max (reduction - reductionFall, target);

        if (reduction == 0.0)
            continue;
        if (reduction != gainReduction)
        {
            gainReduction = reduction;
            gain = std::exp (-reduction * decibelsToNepers);
        }
        if (gain != 1.0)
        {
            left[i] = static_cast<float> (left[i] * gain);
            right[i] = static_cast<float> (right[i] * gain);
        }
    }
    env = envelope;
    reductionDb = reduction;
    gainReductionDb = gainReduction;
    duckGain = gain;
}

double SignalChain::envelopeAfter (double envelope, double detector) const noexcept
{
    const auto a = std::abs (detector);
    return a > envelope ? a : envelope + (a - envelope) * envRelease;
}

void SignalChain::widen (float* left, float* right, int numSamples) noexcept
{
    int i = 0;
    for (; i < numSamples && widthRemaining > 0; ++i)
    {
        widthCurrent = --widthRemaining == 0 ? widthTarget : widthCurrent + widthStep;
        if (widthCurrent != 1.0)
            widenPair (left[i], right[i], widthCurrent);
    }

    if (widthCurrent == 1.0)
        return;
    const auto width = widthCurrent;
    for (; i < numSamples; ++i)
        widenPair (left[i], right[i], width);
}
} // namespace halyard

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
    if (lowCutFilter.isRunning())
        lowCutFilter.process (left, right, numSamples);
    if (highCutFilter.isRunning())
        highCutFilter.process (left, right, numSamples);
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
            follow (detector[i]);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        duckSample (detector[i], left[i], right[i]);
}

void SignalChain::follow (double detector) noexcept
{
    const auto a = std::abs (detector);
    env = a > env ? a : env + (a - env) * envRelease;
}

void SignalChain::duckSample (double detector, float& left, float& right) noexcept
{
    follow (detector);

    double target = 0.0;
    if (duckAmount != 0.0f)
    {
        const auto f = duckPosition (env);
        target = (3.0 - 2.0 * f) * f * f * duckAmount * 24.0;
    }

    if (target > reductionDb)
        reductionDb += (target - reductionDb) * reductionAttack;
    else
        reductionDb = std::max (reductionDb - reductionFall, target);

    if (reductionDb != 0.0)
    {
        if (reductionDb != gainReductionDb)
        {
            gainReductionDb = reductionDb;
            duckGain = std::exp (-reductionDb * decibelsToNepers);
        }
        if (duckGain != 1.0)
        {
            left = static_cast<float> (left * duckGain);
            right = static_cast<float> (right * duckGain);
        }
    }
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

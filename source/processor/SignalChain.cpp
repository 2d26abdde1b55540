#include "processor/SignalChain.h"

#include "machine/SleepWatch.h"
#include "processor/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halyard
{
void SignalChain::prepare (double rate, const ChainSettings& settings)
{
    sampleRate = rate;
    preDelayLine.prepare (rate);
    envRelease = 1.0 - std::exp (-1.0 / (0.06 * rate));
    envKeep = 1.0 - envRelease;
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
    fullReduction = duckTarget (1.0);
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
    restingTarget = std::numeric_limits<double>::quiet_NaN();
    lowCutFilter.reset();
    highCutFilter.reset();
    widthCurrent = widthTarget;
    widthRemaining = 0;
}

void SignalChain::processWet (const float* detector, double* envelope, float* left, float* right, int numSamples,
                              bool stereoOut) noexcept
{
    const auto lowCutOn = lowCutFilter.isRunning(), highCutOn = highCutFilter.isRunning();
    const auto widthOn = stereoOut && (widthCurrent != 1.0 || widthRemaining != 0);
    if (! isDucking() && ! lowCutOn && ! highCutOn && ! widthOn)
    {
        followDetector (detector, envelope, numSamples);
        return;
    }

    // Width only ramps where it is heard, so a mono output leaves its ramp pending.
    const auto widthSettled = widthRemaining == 0 || ! stereoOut;
    if (widthSettled && (! lowCutOn || lowCutFilter.isSettled()) && (! highCutOn || highCutFilter.isSettled()))
    {
        if (lowCutOn && highCutOn)
            processSettled<true, true> (detector, left, right, numSamples, widthOn);
        else if (lowCutOn)
            processSettled<true, false> (detector, left, right, numSamples, widthOn);
        else if (highCutOn)
            processSettled<false, true> (detector, left, right, numSamples, widthOn);
        else
            processSettled<false, false> (detector, left, right, numSamples, widthOn);
        return;
    }

    followDetector (detector, envelope, numSamples);
    duck (envelope, left, right, numSamples);
    if (lowCutOn)
        lowCutFilter.process (left, right, numSamples);
    if (highCutOn)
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

    // Width w takes (1 + w) / 2 of a side's own signal and (1 - w) / 2 of the other's: mid and side, the
    // side scaled by w. Each gain is held for both sides of a pair.
    struct WidthGains
    {
        DoublePair own, other;
    };

    WidthGains widthGains (double width) noexcept
    {
        const auto halfWidth = 0.5 * width;
        return { DoublePair {} + (0.5 + halfWidth), DoublePair {} + (0.5 - halfWidth) };
    }

    DoublePair widened (DoublePair x, const WidthGains& gains) noexcept
    {
        const DoublePair swapped { x[1], x[0] };
        return x * gains.own + swapped * gains.other;
    }

    void widenPair (float& left, float& right, const WidthGains& gains) noexcept
    {
        const auto x = widened (DoublePair { left, right }, gains);
        left = static_cast<float> (x[0]);
        right = static_cast<float> (x[1]);
    }
} // namespace

// Under the duck's floor the envelope's value makes no difference to the sound: from there on it
// either stays under the floor, where every envelope ducks alike, or takes the level of an input
// sample above it, whichever value it had. So through silence an envelope under the floor may rest
// at zero instead of decaying sample by sample.
bool SignalChain::restsThroughSilence (const float* detector, int numSamples) const noexcept
{
    return env <= duckFloor && SleepWatch::firstSound (detector, numSamples) == numSamples;
}

double SignalChain::envelopeFloor() noexcept { return duckFloor; }

// The reduction in dB that the duck heads for at a position between its floor (0) and top (1).
inline double SignalChain::duckTarget (double position) const noexcept
{
    if (duckAmount == 0.0f)
        return 0.0;
    return (3.0 - 2.0 * position) * position * position * duckAmount * 24.0;
}

// The same for the position of an envelope, the full reduction above the top taken as it was worked
// out when the amount was set: as a loud input holds the duck there, sample after sample.
inline double SignalChain::duckTargetAt (double envelope) const noexcept
{
    return envelope >= duckTop ? fullReduction : duckTarget (duckPosition (envelope));
}

// The wet gain for the envelope of one more sample.
inline double SignalChain::DuckState::gainAfter (double envelope, const SignalChain& chain) noexcept
{
    const auto target = chain.duckTargetAt (envelope);

    if (target != restingTarget)
    {
        const auto previous = reduction;
        if (target > reduction)
            reduction += (target - reduction) * chain.reductionAttack;
        else
            reduction = std::max (reduction - chain.reductionFall, target);
        restingTarget = reduction == previous ? target : std::numeric_limits<double>::quiet_NaN();
    }

    if (reduction == 0.0)
        return 1.0;
    if (reduction != gainReduction)
    {
        gainReduction = reduction;
        gain = std::exp (-reduction * decibelsToNepers);
    }
    return gain;
}

void SignalChain::duck (const double* envelope, float* left, float* right, int numSamples) noexcept
{
    if (! isDucking())
        return;

    auto state = duckState();
    for (int i = 0; i < numSamples; ++i)
    {
        if (const auto gain = state.gainAfter (envelope[i], *this); gain != 1.0)
        {
            left[i] = static_cast<float> (left[i] * gain);
            right[i] = static_cast<float> (right[i] * gain);
        }
    }
    keep (state);
}

// Everything the stages change from sample to sample lives in locals through the loop, so that it
// stays in registers; the stages run in the same order as one by one, with the signal kept in double
// precision from one to the next where one by one rounds it to the buffers' floats. The high cut and
// width run one sample behind the envelope, duck and low cut, so that within each pass of the loop
// the dependency chains of the envelope and the two filters are independent of one another and run
// side by side.
template <bool lowCutOn, bool highCutOn>
void SignalChain::processSettled (const float* detector, float* left, float* right, int numSamples, bool widthOn) noexcept
{
    if (numSamples <= 0)
        return;

    // Resting, the envelope stays at zero through the block.
    const auto resting = restsThroughSilence (detector, numSamples);
    auto envelope = resting ? 0.0 : env;
    auto state = duckState();
    const auto ducking = isDucking();
    auto lowCut = lowCutFilter.settledCore();
    auto highCut = highCutFilter.settledCore();
    const auto width = widthGains (widthCurrent);

    const auto front = [&] (int i) {
        if (! resting)
            envelope = followed (envelope, detector[i]);
        DoublePair x { left[i], right[i] };
        if (ducking)
        {
            if (const auto gain = state.gainAfter (envelope, *this); gain != 1.0)
                x = x * gain;
        }
        if constexpr (lowCutOn)
            x = lowCut.template filter<true> (x, 1.0);
        return x;
    };
    const auto back = [&] (int i, DoublePair x) {
        if constexpr (highCutOn)
            x = highCut.template filter<false> (x, 1.0);
        if (widthOn)
            x = widened (x, width);
        left[i] = static_cast<float> (x[0]);
        right[i] = static_cast<float> (x[1]);
    };

    auto pending = front (0);
    for (int i = 1; i < numSamples; ++i)
    {
        const auto next = front (i);
        back (i - 1, pending);
        pending = next;
    }
    back (numSamples - 1, pending);

    env = envelope;
    keep (state);
    lowCutFilter.settledCore() = lowCut;
    highCutFilter.settledCore() = highCut;
}

SignalChain::DuckState SignalChain::duckState() const noexcept { return { reductionDb, gainReductionDb, duckGain, restingTarget }; }

void SignalChain::keep (const DuckState& state) noexcept
{
    reductionDb = state.reduction;
    gainReductionDb = state.gainReduction;
    duckGain = state.gain;
    restingTarget = state.restingTarget;
}

void SignalChain::widen (float* left, float* right, int numSamples) noexcept
{
    int i = 0;
    for (; i < numSamples && widthRemaining > 0; ++i)
    {
        widthCurrent = --widthRemaining == 0 ? widthTarget : widthCurrent + widthStep;
        if (widthCurrent != 1.0)
            widenPair (left[i], right[i], widthGains (widthCurrent));
    }

    if (widthCurrent == 1.0)
        return;
    const auto gains = widthGains (widthCurrent);
    for (; i < numSamples; ++i)
        widenPair (left[i], right[i], gains);
}
} // namespace halyard

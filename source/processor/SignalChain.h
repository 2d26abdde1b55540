#pragma once

#include "processor/CutFilter.h"
#include "processor/PreDelay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halyard
{
// What the chain around the machines needs of the parameters, rebuilt every block.
struct ChainSettings
{
    float duck = 0.0f;
    float lowCut = 20.0f;
    float highCut = 20000.0f;
    double preDelaySeconds = 0.0;
    float width = 1.0f;
};

// Everything the plug-in adds around the machines on the wet path: the Pre+ delay before them,
// and duck, low cut, high cut and width after them. The dry signal never passes through it.
class SignalChain
{
public:
    void prepare (double sampleRate, const ChainSettings& settings);
    void setSettings (const ChainSettings& settings) noexcept;
    void reset() noexcept;

    // In place, over a block: the Pre+ delay of the machines' input.
    void preDelay (float* samples, int numSamples) noexcept { preDelayLine.process (samples, numSamples); }

    // In place, over a block: the wet pair's stages, the duck following the envelope of each sample of
    // the detector. The envelope follows whether the duck is on or not, in the same loop as the
    // filters where they run settled, so that its dependency chain and theirs run side by side;
    // envelope is room for the block's envelope where it is taken in a pass of its own.
    void processWet (const float* detector, double* envelope, float* left, float* right, int numSamples,
                     bool stereoOut) noexcept;

    // Pre+ holds only zeros, and neither the duck, the cuts nor a width ramp change from sample to
    // sample: a block of silence would only rest the envelope at zero (see restsThroughSilence).
    bool restsThroughSilence (bool stereoOut) const noexcept
    {
        return preDelayLine.restsThroughSilence() && env <= envelopeFloor() && ! isDucking() && ! lowCutFilter.isRunning()
               && ! highCutFilter.isRunning() && (widthRemaining == 0 || ! stereoOut);
    }

    // What a block of silence does to a chain that rests through it.
    void restThroughSilence() noexcept { env = 0.0; }

    const PreDelay& preDelayStage() const noexcept { return preDelayLine; }
    double duckReductionDb() const noexcept { return reductionDb; }
    const CutFilter& lowCut() const noexcept { return lowCutFilter; }
    const CutFilter& highCut() const noexcept { return highCutFilter; }

private:
    // The duck's sample-to-sample state, held in locals through a block.
    struct DuckState
    {
        double reduction, gainReduction, gain;
        // A target at which the reduction has stopped moving: while it holds, nothing changes.
        double restingTarget;
        double gainAfter (double envelope, const SignalChain& chain) noexcept;
    };

    // The envelope after one more sample of detector level: up to a louder one at once, released
    // towards a quieter one. The release is multiplied out, so that from one sample to the next the
    // envelope waits on one product and one sum.
    double followed (double envelope, float detector) const noexcept
    {
        const auto a = std::abs (static_cast<double> (detector));
        return a > envelope ? a : envelope * envKeep + a * envRelease;
    }

    // The envelope after each sample of the detector; held in a local, it stays in a register.
    void followDetector (const float* detector, double* envelope, int numSamples) noexcept
    {
        if (restsThroughSilence (detector, numSamples))
        {
            env = 0.0;
            std::fill_n (envelope, numSamples, 0.0);
            return;
        }
        auto e = env;
        for (int i = 0; i < numSamples; ++i)
            envelope[i] = e = followed (e, detector[i]);
        env = e;
    }

    bool restsThroughSilence (const float* detector, int numSamples) const noexcept;
    static double envelopeFloor() noexcept;
    double duckTarget (double position) const noexcept;
    double duckTargetAt (double envelope) const noexcept;
    bool isDucking() const noexcept { return duckAmount != 0.0f || reductionDb != 0.0; }
    DuckState duckState() const noexcept;
    void keep (const DuckState& state) noexcept;
    void duck (const double* envelope, float* left, float* right, int numSamples) noexcept;
    template <bool lowCutOn, bool highCutOn>
    void processSettled (const float* detector, float* left, float* right, int numSamples, bool widthOn) noexcept;
    void widen (float* left, float* right, int numSamples) noexcept;

    double sampleRate = 48000.0;
    PreDelay preDelayLine;

    double env = 0.0;
    double reductionDb = 0.0;
    double envRelease = 0.0;
    double envKeep = 1.0; // 1 - envRelease
    double reductionAttack = 0.0;
    double reductionFall = 0.0;
    float duckAmount = 0.0f;
    double fullReduction = 0.0; // duckTarget (1.0)
    double gainReductionDb = 0.0, duckGain = 1.0; // the gain of the last reduction, kept while it holds
    double restingTarget = std::numeric_limits<double>::quiet_NaN();

    CutFilter lowCutFilter { true };
    CutFilter highCutFilter { false };

    double widthCurrent = 1.0, widthTarget = 1.0, widthStep = 0.0;
    int widthRampLength = 1;
    int widthRemaining = 0;
};
} // namespace halyard

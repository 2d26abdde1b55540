#pragma once

#include "processor/BlockRing.h"

namespace halyard
{
// Up to two seconds of extra predelay; a new delay crossfades from the old tap over 30 ms.
class PreDelay
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void setDelaySeconds (double seconds) noexcept;
    float process (float x) noexcept;
    void process (float* samples, int numSamples) noexcept;

    int targetDelay() const noexcept { return target; }
    // No delay change under way and only zeros held: silence passes through it unchanged.
    bool restsThroughSilence() const noexcept { return fadeCounter == 0 && target == current && ring.holdsOnlySilence(); }
    int maxDelaySamples() const noexcept { return maxDelay; }

private:
    double sampleRate = 48000.0;
    double requestedSeconds = 0.0; // the last delay set, in seconds: the target is up to date for it
    BlockRing ring;
    int maxDelay = 0;
    int current = 0, next = 0, target = 0;
    int fadeCounter = 0;
    int fadeLength = 1;
};
} // namespace halyard

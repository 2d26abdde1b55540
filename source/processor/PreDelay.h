#pragma once

#include <cstddef>
#include <vector>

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
    int maxDelaySamples() const noexcept { return maxDelay; }

private:
    void copyIntoRing (const float* source, int length) noexcept;
    void copyFromRing (int start, float* destination, int length) const noexcept;
    float delayed (int samples) const noexcept { return buffer[static_cast<std::size_t> ((writeIndex - samples) & mask)]; }

    double sampleRate = 48000.0;
    std::vector<float> buffer;
    int mask = 0;
    int writeIndex = 0;
    int maxDelay = 0;
    int current = 0, next = 0, target = 0;
    int fadeCounter = 0;
    int fadeLength = 1;
};
} // namespace halyard

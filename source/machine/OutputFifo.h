#pragma once

#include "machine/Stereo.h"

#include <cstdint>
#include <vector>

namespace halyard
{
// Collects the host-rate output of the output Resampler; read once per host sample, starting
// `latency` samples after a reset so that enough output has always arrived. The output of up to
// `burst` host samples may be written before they are read.
class OutputFifo
{
public:
    void prepare (int latency, int burst);
    void reset() noexcept;

    void write (float l, float r) noexcept
    {
        const auto index = static_cast<uint64_t> (writeCount++) & mask;
        left[index] = l;
        right[index] = r;
    }

    // read() for count samples at once.
    void read (float* outLeft, float* outRight, int count) noexcept;

    StereoSample read() noexcept
    {
        StereoSample out;
        if (readCount >= 0 && readCount < writeCount)
        {
            const auto index = static_cast<uint64_t> (readCount) & mask;
            out = { left[index], right[index] };
        }
        ++readCount;
        return out;
    }

private:
    std::vector<float> left, right;
    uint64_t mask = 0;
    int64_t writeCount = 0;
    int64_t readCount = 0;
    int latencySamples = 0;
};
} // namespace halyard

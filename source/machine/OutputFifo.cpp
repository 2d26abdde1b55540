#include "machine/OutputFifo.h"

#include <algorithm>
#include <bit>

namespace halyard
{
void OutputFifo::prepare (int latency, int burst)
{
    latencySamples = latency;
    const auto size = std::bit_ceil (static_cast<uint64_t> (latency + burst + 64));
    left.assign (size, 0.0f);
    right.assign (size, 0.0f);
    mask = size - 1;
    reset();
}

// The samples read() would give: zeros before the first output is due, then the outputs as they
// arrived, copied a contiguous run of the ring at a time, and zeros for any not arrived yet.
void OutputFifo::read (float* outLeft, float* outRight, int count) noexcept
{
    const auto due = std::clamp<int64_t> (-readCount, 0, count);
    const auto arrived = std::clamp<int64_t> (writeCount - readCount, due, count);
    std::fill_n (outLeft, due, 0.0f);
    std::fill_n (outRight, due, 0.0f);
    for (auto i = due; i < arrived;)
    {
        const auto start = static_cast<uint64_t> (readCount + i) & mask;
        const auto run = std::min<int64_t> (arrived - i, static_cast<int64_t> (mask + 1 - start));
        std::copy_n (left.begin() + static_cast<std::ptrdiff_t> (start), run, outLeft + i);
        std::copy_n (right.begin() + static_cast<std::ptrdiff_t> (start), run, outRight + i);
        i += run;
    }
    std::fill (outLeft + arrived, outLeft + count, 0.0f);
    std::fill (outRight + arrived, outRight + count, 0.0f);
    readCount += count;
}

void OutputFifo::reset() noexcept
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    writeCount = 0;
    readCount = -latencySamples;
}
} // namespace halyard

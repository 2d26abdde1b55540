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

void OutputFifo::reset() noexcept
{
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    writeCount = 0;
    readCount = -latencySamples;
}
} // namespace halyard

#pragma once

#include "machine/CacheLineAllocator.h"
#include "machine/KaiserSincTable.h"
#include "machine/WeightedSums.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace halyard
{
// Half-width of the kernel in input samples for a conversion between these rates.
int resamplerHalfWidth (double inputRate, double outputRate) noexcept;

// inputRate / outputRate in lowest terms.
struct RateRatio
{
    int64_t input;
    int64_t output;
};

// The ratio of the rates when both are whole numbers of Hz, else nothing.
std::optional<RateRatio> wholeRateRatio (double inputRate, double outputRate) noexcept;

// Whether a conversion with this ratio takes weights precomputed for each of its phases, rows of
// rowLength weights: only when the ratio repeats after few enough output samples for the table to stay small.
bool takesPhaseTable (const std::optional<RateRatio>& ratio, int rowLength) noexcept;

// Band-limited rate converter with a Kaiser-windowed sinc kernel, for frames of one or more channels
// that move in step. Each pushed input frame delivers zero or more output frames, in order, to the
// sink given to push. The channels share the kernel weights; each channel's sum is the one a converter
// of its own would form.
//
// When the rates are whole numbers with a ratio that repeats soon, the output position is kept exactly
// in ticks of 1 / ratio.output input samples, and the normalised weights of every phase are set up in
// advance; other ratios compute the weights for each output sample.
template <std::size_t Channels>
class Resampler
{
public:
    using Frame = std::array<float, Channels>;

    void setUp (double inputRate, double outputRate)
    {
        step = inputRate / outputRate;
        cutoffTimesPoints = std::min (outputRate / inputRate, 1.0) * kaiserSincPointsPerCrossing;
        halfWidth = resamplerHalfWidth (inputRate, outputRate);
        taps = 2 * halfWidth + 1;
        // The frames of a group of outputs stay in the ring until the last of them is ready.
        const int groupSpan = static_cast<int> (std::ceil (static_cast<double> (outputsFormedTogether) * step)) + 1;
        const auto capacity = std::bit_ceil (static_cast<uint32_t> (2 * halfWidth + 4 + groupSpan));
        mask = capacity - 1;
        ring.assign (2 * capacity * Channels + readPastLength, 0.0);
        setUpPhaseTable (wholeRateRatio (inputRate, outputRate));
        runningSums = fastestRunningSums (! phaseTable.empty() && ticksPerInput <= 2);
        reset();
    }

    void reset() noexcept
    {
        std::fill (ring.begin(), ring.end(), 0.0);
        writeIndex = 0;
        position = 1.0;
        positionTicks = ticksPerInput;
    }

    template <typename Sink>
    void push (const Frame& x, Sink&& sink) noexcept
    {
        store (x);
        if (phaseTable.empty())
        {
            position -= 1.0;
            while (position <= -halfWidth)
            {
                sink (interpolate());
                position += step;
            }
        }
        else
        {
            positionTicks -= ticksPerInput;
            while (positionTicks <= readyTicks)
            {
                sink (interpolateAtPhase (readyTicks - positionTicks));
                positionTicks += ticksPerOutput;
            }
        }
    }

    // push for count frames, frameAt (i) giving each: the same outputs in the same order, formed a
    // group at a time.
    template <typename FrameAt, typename Sink>
    void pushBlock (int count, FrameAt&& frameAt, Sink&& sink) noexcept
    {
        if (phaseTable.empty())
        {
            for (int i = 0; i < count; ++i)
                push (frameAt (i), sink);
            return;
        }
        std::size_t waiting = 0;
        for (int i = 0; i < count; ++i)
        {
            store (frameAt (i));
            positionTicks -= ticksPerInput;
            while (positionTicks <= readyTicks)
            {
                pending[waiting++] = taskAtPhase (readyTicks - positionTicks);
                positionTicks += ticksPerOutput;
                if (waiting == pending.size())
                    formPending (std::exchange (waiting, 0), sink);
            }
        }
        formPending (waiting, sink);
    }

private:
    using Sums = std::array<double, Channels>;

    static constexpr std::size_t outputsFormedTogether = 16;

    void setUpPhaseTable (const std::optional<RateRatio>& ratio)
    {
        phaseTable.clear();
        ticksPerInput = 1;
        if (! takesPhaseTable (ratio, rowLength()))
            return;
        ticksPerInput = ratio->output;
        ticksPerOutput = ratio->input;
        readyTicks = -halfWidth * ticksPerInput;
        phaseTable.assign ((std::size_t) (ticksPerInput * rowStride()) + readPastLength, 0.0);
        for (int64_t phase = 0; phase < ticksPerInput; ++phase)
            writeNormalisedWeights (static_cast<double> (readyTicks - phase) / static_cast<double> (ticksPerInput),
                                    phaseTable.data() + phase * rowStride());
    }

    // Writes the weights for an output at this position into row, oldest tap first and once for each
    // channel, each divided by the sum of the weights.
    void writeNormalisedWeights (double outputPosition, double* row) const noexcept
    {
        const double sum = forEachKernelWeight (outputPosition, [row] (int tap, double w) {
            std::fill_n (row + tap * (int) Channels, Channels, w);
        });
        std::for_each (row, row + rowLength(), [sum] (double& w) { w /= sum; });
    }

    // Each frame is stored twice, one capacity apart, so that the taps read backwards without wrapping.
    void store (const Frame& x) noexcept
    {
        const uint32_t capacity = mask + 1;
        for (std::size_t c = 0; c < Channels; ++c)
            ring[writeIndex * Channels + c] = ring[(writeIndex + capacity) * Channels + c] = x[c];
        newest = writeIndex + capacity;
        writeIndex = (writeIndex + 1) & mask;
    }

    int rowLength() const noexcept { return taps * (int) Channels; }
    // Rows start on cache lines: 8 weights to a line.
    int rowStride() const noexcept { return (rowLength() + 7) / 8 * 8; }

    // The position of an output lies in (-N - 1, -N] when it is computed, so its taps run from
    // ceil(-position - N), that is 0 or 1, to floor(N - position) = 2N (a rounding up to 2N + 1 would
    // only add a tap of weight 0).
    int firstTap (double outputPosition) const noexcept { return outputPosition == -halfWidth ? 0 : 1; }

    // Weighted sum over every input frame within the kernel's reach of the output position, normalised
    // by the sum of the weights so that the gain at DC is exactly 1 for every fractional position.
    Frame interpolate() const noexcept
    {
        const double* samples = oldestTap();
        Sums total {};
        const double sum = forEachKernelWeight (position, [&total, samples] (int tap, double w) {
            for (std::size_t c = 0; c < Channels; ++c)
                total[c] += w * samples[(std::size_t) tap * Channels + c];
        });
        for (double& t : total)
            t /= sum;
        return toFrame (total);
    }

    template <typename Sink>
    void formPending (std::size_t count, Sink& sink) noexcept
    {
        std::array<RunningSums, outputsFormedTogether> sums;
        runningSums (pending.data(), sums.data(), count);
        for (std::size_t o = 0; o < count; ++o)
            sink (toFrame (totals (sums[o])));
    }

    // The same sum with weights normalised in advance; phase counts ticks before the ready position.
    Frame interpolateAtPhase (int64_t phase) const noexcept
    {
        const WeightedSumTask task = taskAtPhase (phase);
        RunningSums sums;
        runningSums (&task, &sums, 1);
        return toFrame (totals (sums));
    }

    // The newest frame's output at this phase: the count oldest taps, weighted by the phase's row, which
    // holds a weight for each channel of each tap.
    WeightedSumTask taskAtPhase (int64_t phase) const noexcept
    {
        const int lo = phase == 0 ? 0 : 1; // phase 0 is the position -N itself
        return { phaseTable.data() + phase * rowStride(), oldestTap(),
                 static_cast<std::size_t> (taps - lo) * Channels };
    }

    // Each channel's total from the running sums, whose lanes take the channels in turn.
    static Sums totals (RunningSums sums) noexcept
    {
        static_assert (4 % Channels == 0);
        Sums total {};
        for (std::size_t l = 0; l < 4; ++l)
            total[l % Channels] += sums[l];
        return total;
    }

    // Hands the kernel weight of each tap from lo to 2N to use, with the tap's place counted from the
    // oldest (2N), and returns the sum of the weights. Taps beyond the kernel read the table's zero
    // padding, so the loop carries no branch.
    template <typename Use>
    double forEachKernelWeight (double outputPosition, Use&& use) const noexcept
    {
        const int lo = firstTap (outputPosition);
        const int hi = 2 * halfWidth;
        double distance = lo + outputPosition; // exact: |lo + position| never exceeds |position|
        double sum = 0.0;
        for (int k = lo; k <= hi; ++k, distance += 1.0)
        {
            const double u = std::abs (distance) * cutoffTimesPoints;
            const int j = static_cast<int> (u);
            const KernelPoint& point = points[(std::size_t) j];
            const double w = point.value + point.slope * (u - j);
            use (hi - k, w);
            sum += w;
        }
        return sum;
    }

    const double* oldestTap() const noexcept { return ring.data() + (newest - static_cast<uint32_t> (taps - 1)) * Channels; }

    static Frame toFrame (const Sums& total) noexcept
    {
        Frame out;
        for (std::size_t c = 0; c < Channels; ++c)
            out[c] = static_cast<float> (total[c]);
        return out;
    }

    const KernelPoint* points = kaiserSincKernelPoints().data();
    double step = 1.0;
    double cutoffTimesPoints = kaiserSincPointsPerCrossing;
    int halfWidth = kaiserSincZeroCrossings;
    int taps = 2 * kaiserSincZeroCrossings + 1;
    std::vector<double> ring; // input samples, exactly as pushed
    uint32_t mask = 0;
    uint32_t writeIndex = 0;
    uint32_t newest = 0;
    double position = 1.0;

    std::vector<double, CacheLineAllocator<double>> phaseTable; // one row of taps per phase, each normalised to a sum of 1
    int64_t ticksPerInput = 1;
    int64_t ticksPerOutput = 1;
    int64_t readyTicks = 0; // an output is computed once its position has fallen to here
    int64_t positionTicks = 1;

    RunningSumsFunction runningSums = runningSumsNarrow;
    std::array<WeightedSumTask, outputsFormedTogether> pending {}; // outputs ready, waiting to be formed
};
} // namespace halyard

#pragma once

#include <array>
#include <cstddef>

namespace halyard
{
// Four running sums side by side: the product of the k-th weight and sample goes to lane k mod 4, and
// each lane adds its products in order of k.
using RunningSums = std::array<double, 4>;

struct WeightedSumTask
{
    const double* weights;
    const double* samples;
    std::size_t length;
};

// Tasks summed side by side, so that their running sums do not wait on one another.
inline constexpr std::size_t weightedSumGroup = 4;

// Fills sums[i] with the running sums of tasks[i], for count tasks.
using RunningSumsFunction = void (*) (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;

// The same arithmetic in SSE2 registers, or in AVX registers: identical results.
void runningSumsNarrow (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;
void runningSumsWide (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;

// runningSumsWide where this processor has AVX, else runningSumsNarrow.
RunningSumsFunction fastestRunningSums() noexcept;
} // namespace halyard

#pragma once

#include <array>
#include <cstddef>

namespace halyard
{
// Four running sums side by side: the product of the k-th weight and sample goes to lane k mod 4, and
// each lane adds its products in order of k.
using RunningSums = std::array<double, 4>;

// The weights and samples run on for at least three values past `length`: they are read, and what
// they would add is dropped.
struct WeightedSumTask
{
    const double* weights;
    const double* samples;
    std::size_t length;
};

inline constexpr std::size_t readPastLength = 3;

// Fills sums[i] with the running sums of tasks[i], for count tasks. Tasks are summed side by side, so
// that their running sums do not wait on one another: four at a time in SSE2 registers, eight in AVX.
using RunningSumsFunction = void (*) (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;

// The same arithmetic in SSE2 registers, or in AVX registers: identical results.
void runningSumsNarrow (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;
void runningSumsWide (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;

// runningSumsWide where this processor has AVX, else runningSumsNarrow.
RunningSumsFunction fastestRunningSums() noexcept;
} // namespace halyard

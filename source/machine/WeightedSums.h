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
// Tasks that share a row of weights, or pairs of tasks that share their samples, load each once.
using RunningSumsFunction = void (*) (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;

// The same arithmetic in SSE2 registers, in AVX registers, or in AVX registers with AVX-512's 32
// registers and mask registers: identical results.
void runningSumsNarrow (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;
void runningSumsWide (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;
void runningSumsAvx512 (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;
// The same sums within rounding, in eight-lane AVX-512 registers with fused multiply-add: each lane
// adds its products in another order. A task's sums do not depend on the tasks beside it.
void runningSumsFused (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept;

// The fastest of these this processor runs. Tasks that take one or two rows of weights in turn
// (sharedRows) go faster four lanes wide, where a group loads each weight once.
RunningSumsFunction fastestRunningSums (bool sharedRows) noexcept;
} // namespace halyard

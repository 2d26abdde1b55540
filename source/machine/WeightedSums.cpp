#include "machine/WeightedSums.h"

#include <algorithm>
#include <immintrin.h>

namespace halyard
{
namespace
{
    constexpr std::size_t lanes = 4;
    // Inside this file only, where every function that takes one is inlined.
    using Lanes = double __attribute__ ((vector_size (lanes * sizeof (double))));

    [[gnu::always_inline]] inline Lanes load (const double* p) noexcept
    {
        Lanes v;
        __builtin_memcpy (&v, p, sizeof v);
        return v;
    }

    using LaneMask = long long __attribute__ ((vector_size (lanes * sizeof (long long))));

    // Carries sums from the product at `from`, a multiple of four, to the end of the task. The last
    // products, fewer than four, are added as a vector to their lanes alone: lane by lane, the sums
    // would go through memory, and the processor would wait for them to be stored before it could
    // load them back as a vector.
    [[gnu::always_inline]] inline RunningSums finish (Lanes sums, const WeightedSumTask& task, std::size_t from) noexcept
    {
        const std::size_t whole = task.length - task.length % lanes;
        for (std::size_t k = from; k < whole; k += lanes)
            sums += load (task.weights + k) * load (task.samples + k);
        if (whole != task.length)
        {
            const LaneMask taken = LaneMask { 0, 1, 2, 3 } < static_cast<long long> (task.length - whole);
            const Lanes withTail = sums + load (task.weights + whole) * load (task.samples + whole);
            sums = taken ? withTail : sums;
        }
        return { sums[0], sums[1], sums[2], sums[3] };
    }

    // The products every task has, in whole vectors.
    template <std::size_t count>
    [[gnu::always_inline]] inline std::size_t commonWholeLength (const WeightedSumTask* tasks) noexcept
    {
        std::size_t common = tasks[0].length;
        for (std::size_t t = 1; t < count; ++t)
            common = std::min (common, tasks[t].length);
        return common - common % lanes;
    }

    // The running sums of count tasks side by side: addProducts (running, k) adds to each task's sums
    // its four products from k, a multiple of four; each task's tail follows on its own.
    template <std::size_t count, typename AddProducts>
    [[gnu::always_inline]] inline void sumTasks (const WeightedSumTask* tasks, RunningSums* sums, AddProducts&& addProducts) noexcept
    {
        const std::size_t common = commonWholeLength<count> (tasks);
        Lanes running[count] {};
        for (std::size_t k = 0; k < common; k += lanes)
            addProducts (running, k);
        for (std::size_t t = 0; t < count; ++t)
            sums[t] = finish (running[t], tasks[t], common);
    }

    template <std::size_t count>
    [[gnu::always_inline]] inline void sumGroup (const WeightedSumTask* tasks, RunningSums* sums) noexcept
    {
        sumTasks<count> (tasks, sums, [tasks] (Lanes* running, std::size_t k) __attribute__ ((always_inline)) {
            for (std::size_t t = 0; t < count; ++t)
                running[t] += load (tasks[t].weights + k) * load (tasks[t].samples + k);
        });
    }

    // Tasks over one row of weights, as converting down by a whole number forms them: each weight is
    // loaded once for all.
    template <std::size_t count>
    [[gnu::always_inline]] inline void sumOverSharedWeights (const WeightedSumTask* tasks, RunningSums* sums) noexcept
    {
        sumTasks<count> (tasks, sums, [tasks] (Lanes* running, std::size_t k) __attribute__ ((always_inline)) {
            const Lanes w = load (tasks[0].weights + k);
            for (std::size_t t = 0; t < count; ++t)
                running[t] += w * load (tasks[t].samples + k);
        });
    }

    // Tasks in pairs over the same samples, the first of each pair weighted by one row and the second by
    // another, as converting up by two forms them: each weight and sample is loaded once.
    template <std::size_t count>
    [[gnu::always_inline]] inline void sumAlternating (const WeightedSumTask* tasks, RunningSums* sums) noexcept
    {
        sumTasks<count> (tasks, sums, [tasks] (Lanes* running, std::size_t k) __attribute__ ((always_inline)) {
            const Lanes a = load (tasks[0].weights + k);
            const Lanes b = load (tasks[1].weights + k);
            for (std::size_t t = 0; t < count; t += 2)
            {
                const Lanes x = load (tasks[t].samples + k);
                running[t] += a * x;
                running[t + 1] += b * x;
            }
        });
    }

    template <std::size_t count>
    bool shareWeights (const WeightedSumTask* tasks) noexcept
    {
        for (std::size_t t = 1; t < count; ++t)
            if (tasks[t].weights != tasks[0].weights)
                return false;
        return true;
    }

    template <std::size_t count>
    bool alternate (const WeightedSumTask* tasks) noexcept
    {
        for (std::size_t t = 2; t < count; ++t)
            if (tasks[t].weights != tasks[t - 2].weights)
                return false;
        for (std::size_t t = 0; t < count; t += 2)
            if (tasks[t + 1].samples != tasks[t].samples)
                return false;
        return true;
    }

    // Groups of `group` tasks, as many as the registers hold side by side.
    template <std::size_t group>
    [[gnu::always_inline]] inline void sumAll (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept
    {
        std::size_t t = 0;
        for (; t + group <= count; t += group)
        {
            if (shareWeights<group> (tasks + t))
                sumOverSharedWeights<group> (tasks + t, sums + t);
            else if (alternate<group> (tasks + t))
                sumAlternating<group> (tasks + t, sums + t);
            else
                sumGroup<group> (tasks + t, sums + t);
        }
        for (; t < count; ++t)
            sumGroup<1> (tasks + t, sums + t);
    }
} // namespace

void runningSumsNarrow (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept
{
    sumAll<4> (tasks, sums, count);
}

// AVX alone, without FMA, so that every product is rounded before it is added, as in SSE2.
[[gnu::target ("avx")]] void runningSumsWide (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept
{
    sumAll<8> (tasks, sums, count);
}

namespace
{
    [[gnu::target ("avx512f"), gnu::always_inline]] inline __m512d addFusedChunk (__m512d sums, const WeightedSumTask& task,
                                                                                   std::size_t k) noexcept
    {
        const std::size_t left = task.length - k;
        if (left >= 8)
            return _mm512_fmadd_pd (_mm512_loadu_pd (task.weights + k), _mm512_loadu_pd (task.samples + k), sums);
        const auto taken = static_cast<__mmask8> ((1u << left) - 1u);
        return _mm512_fmadd_pd (_mm512_maskz_loadu_pd (taken, task.weights + k), _mm512_maskz_loadu_pd (taken, task.samples + k), sums);
    }

    // Chunks of eight products go in turn to two accumulators, each product fused into its addition; a
    // last chunk that is not whole reads zeros beyond the task. The eight lanes are then folded to the
    // four of RunningSums: lane l takes the products k with k mod 4 = l.
    [[gnu::target ("avx512f"), gnu::always_inline]] inline RunningSums fusedSums (const WeightedSumTask& task) noexcept
    {
        __m512d even = _mm512_setzero_pd(), odd = _mm512_setzero_pd();
        std::size_t k = 0;
        for (; k + 16 <= task.length; k += 16)
        {
            even = _mm512_fmadd_pd (_mm512_loadu_pd (task.weights + k), _mm512_loadu_pd (task.samples + k), even);
            odd = _mm512_fmadd_pd (_mm512_loadu_pd (task.weights + k + 8), _mm512_loadu_pd (task.samples + k + 8), odd);
        }
        if (k < task.length)
            even = addFusedChunk (even, task, k);
        if (k + 8 < task.length)
            odd = addFusedChunk (odd, task, k + 8);
        const __m512d both = _mm512_add_pd (even, odd);
        const __m256d folded = _mm256_add_pd (_mm512_castpd512_pd256 (both), _mm512_extractf64x4_pd (both, 1));
        RunningSums result;
        _mm256_storeu_pd (result.data(), folded);
        return result;
    }
} // namespace

// The same four-lane vectors, in AVX-512's 32 registers with its mask registers for the tails.
[[gnu::target ("avx512f,avx512vl")]] void runningSumsAvx512 (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept
{
    sumAll<8> (tasks, sums, count);
}

// Eight-lane AVX-512 registers with fused multiply-add, a task at a time: a task's sums are the same
// alone or in a batch, so a block gives what its samples give one at a time.
[[gnu::target ("avx512f")]] void runningSumsFused (const WeightedSumTask* tasks, RunningSums* sums, std::size_t count) noexcept
{
    for (std::size_t t = 0; t < count; ++t)
        sums[t] = fusedSums (tasks[t]);
}

RunningSumsFunction fastestRunningSums (bool sharedRows) noexcept
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx512vl"))
        return sharedRows ? runningSumsAvx512 : runningSumsFused;
    return __builtin_cpu_supports ("avx") ? runningSumsWide : runningSumsNarrow;
}
} // namespace halyard

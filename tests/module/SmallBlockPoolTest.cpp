/*
 * Drains and refills a pool of 128 blocks of 64 bytes to check that its blocks are distinct,
 * aligned and recognised as its own, that a returned block comes out again, and that threads
 * working at once never get the same one. Each test has its own static pool, so none sees blocks
 * taken by another.
 */
#include "module/SmallBlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace
{
using Pool = halyard::SmallBlockPool<64, 128>;

std::vector<void*> takeAll (Pool& pool)
{
    std::vector<void*> blocks;
    while (auto* block = pool.take())
        blocks.push_back (block);
    return blocks;
}

TEST (SmallBlockPool, HandsOutEveryBlockOnceAlignedAndOwnsOnlyThem)
{
    static Pool pool;
    const auto blocks = takeAll (pool);

    ASSERT_EQ (blocks.size(), 128u);
    EXPECT_EQ (std::set<void*> (blocks.begin(), blocks.end()).size(), blocks.size());
    for (auto* block : blocks)
    {
        EXPECT_TRUE (pool.owns (block));
        EXPECT_EQ (reinterpret_cast<uintptr_t> (block) % 64, 0u);
    }
    // The lowest and highest blocks mark the ends of the range: one byte before the first and the
    // byte 64 past the last must already be foreign.
    const auto [first, last] = std::minmax_element (blocks.begin(), blocks.end());
    EXPECT_FALSE (pool.owns (static_cast<std::byte*> (*first) - 1));
    EXPECT_FALSE (pool.owns (static_cast<std::byte*> (*last) + 64));
    int elsewhere = 0;
    EXPECT_FALSE (pool.owns (&elsewhere));
}

TEST (SmallBlockPool, ABlockGivenBackIsTakenAgain)
{
    static Pool pool;
    auto blocks = takeAll (pool);
    pool.giveBack (blocks[77]);

    // Only block 77 is free at this point, so the second take must find the pool empty.
    EXPECT_EQ (pool.take(), blocks[77]);
    EXPECT_EQ (pool.take(), nullptr);
}

// Threads taking and giving back at once never hold the same block, and leave every block free.
TEST (SmallBlockPool, ThreadsNeverShareABlock)
{
    static Pool pool;
    std::vector<std::thread> threads;
    std::atomic<int> clashes { 0 };
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back ([&, t] {
            for (int round = 0; round < 10000; ++round)
            {
                auto* block = static_cast<int*> (pool.take());
                if (block == nullptr)
                    continue;
                *block = t;
                // Yielding between the write and the check gives a second holder of the block time
                // to overwrite it.
                std::this_thread::yield();
                if (*block != t)
                    ++clashes;
                pool.giveBack (block);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (clashes, 0);
    // A block lost in the race would make this count smaller, one returned twice larger.
    EXPECT_EQ (takeAll (pool).size(), 128u);
}
} // namespace

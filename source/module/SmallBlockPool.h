#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace halyard
{
// A fixed store of small memory blocks that any thread takes and gives back without a lock or a
// system call: one bit per block, claimed and cleared atomically. Constant-initialised, so that it
// is ready before any other static object of the program is made.
template <size_t blockBytes, size_t numBlocks>
class SmallBlockPool
{
    static_assert (numBlocks % 64 == 0);

public:
    static constexpr size_t blockSize = blockBytes;

    // A free block, or nullptr when every block is taken.
    void* take() noexcept
    {
        for (size_t w = 0; w < taken.size(); ++w)
        {
            auto bits = taken[w].load (std::memory_order_relaxed);
            while (bits != ~uint64_t { 0 })
            {
                const auto bit = static_cast<size_t> (std::countr_one (bits));
                if (taken[w].compare_exchange_weak (bits, bits | (uint64_t { 1 } << bit), std::memory_order_acquire, std::memory_order_relaxed))
                    return storage.data() + (w * 64 + bit) * blockBytes;
            }
        }
        return nullptr;
    }

    bool owns (const void* p) const noexcept
    {
        const auto address = reinterpret_cast<uintptr_t> (p);
        const auto first = reinterpret_cast<uintptr_t> (storage.data());
        return address >= first && address < first + storage.size();
    }

    // A block of this pool, from any thread.
    void giveBack (void* p) noexcept
    {
        const auto index = static_cast<size_t> (static_cast<std::byte*> (p) - storage.data()) / blockBytes;
        taken[index / 64].fetch_and (~(uint64_t { 1 } << (index % 64)), std::memory_order_release);
    }

private:
    alignas (64) std::array<std::byte, blockBytes * numBlocks> storage {};
    std::array<std::atomic<uint64_t>, numBlocks / 64> taken {};
};
} // namespace halyard

// The memory functions of the plug-in binaries (Velmora.vst3, Velmora.lv2). On a thread that
// processes audio, small blocks come from a fixed pool without a lock or a system call: the
// framework's VST3 wrapper copies a small channel map on every process call, before our processing
// begins. Everywhere else, and when the pool is empty, the C library's heap serves. A pool block
// may be freed on any thread; its address tells it apart. The binaries keep these functions to
// themselves (VST3Exports.map, LV2Exports.map; a Windows DLL exports only its entry points): the
// host and its other plug-ins keep their own.

#include "module/SmallBlockPool.h"
#include "processor/ProcessingThread.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
    #include <malloc.h>
#endif

namespace
{
constinit halyard::SmallBlockPool<64, 1024> pool;

void* fromPool (std::size_t size, std::size_t alignment) noexcept
{
    if (size <= pool.blockSize && alignment <= pool.blockSize && halyard::isProcessingThread())
        return pool.take();
    return nullptr;
}

#if defined(_WIN32)
// Windows' C library has no aligned_alloc, and a block of its _aligned_malloc goes back only
// through _aligned_free: every block of the heap comes from there, aligned or not.
void* fromHeap (std::size_t size, std::size_t alignment) noexcept
{
    return _aligned_malloc (size, std::max<std::size_t> (alignment, __STDCPP_DEFAULT_NEW_ALIGNMENT__));
}

void toHeap (void* p) noexcept { _aligned_free (p); }
#else
void* fromHeap (std::size_t size, std::size_t alignment) noexcept
{
    if (alignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return std::malloc (size);
    return std::aligned_alloc (alignment, (size + alignment - 1) / alignment * alignment);
}

void toHeap (void* p) noexcept { std::free (p); }
#endif

void* tryAllocate (std::size_t size, std::size_t alignment) noexcept
{
    if (auto* p = fromPool (size, alignment))
        return p;
    return fromHeap (std::max<std::size_t> (size, 1), alignment);
}

void* allocate (std::size_t size, std::size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__)
{
    if (auto* p = tryAllocate (size, alignment))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (pool.owns (p))
        pool.giveBack (p);
    else
        toHeap (p);
}

std::size_t bytes (std::align_val_t alignment) { return static_cast<std::size_t> (alignment); }
} // namespace

// clang-format off
void* operator new (std::size_t n) { return allocate (n); }
void* operator new[] (std::size_t n) { return allocate (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { return tryAllocate (n, __STDCPP_DEFAULT_NEW_ALIGNMENT__); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { return tryAllocate (n, __STDCPP_DEFAULT_NEW_ALIGNMENT__); }
void* operator new (std::size_t n, std::align_val_t a) { return allocate (n, bytes (a)); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allocate (n, bytes (a)); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return tryAllocate (n, bytes (a)); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return tryAllocate (n, bytes (a)); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
// clang-format on

// The program's own allocation and mutex functions, which a plug-in that it loads binds to: the
// link exports them (see CMakeLists.txt), and a library loaded later finds the program's symbols
// first. Each counts for the thread that watches, then hands over to the C library.

#include "AudioThreadWatch.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <linux/seccomp.h>
#include <new>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

// Watches real-time code in two ways. Replacement heap and mutex functions add to per-thread
// counters, which countWhile clears, switches on around a piece of work and returns.
// AudioThread::run instead executes its work on a new thread, in strict mode under a kernel filter
// that kills the thread at a forbidden system call. Meanwhile the calling thread stays in a loop,
// running the tasks that the work hands over through onMessageThread, until the thread ends.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// Being per thread, the flag and counters need no locking, and what other threads do meanwhile is
// not counted.
thread_local bool watching = false;
thread_local rtwatch::Events seen;

void countAllocation() noexcept
{
    if (watching)
        ++seen.allocations;
}

void countFree (void* p) noexcept
{
    if (watching && p != nullptr)
        ++seen.frees;
}

void countLock() noexcept
{
    if (watching)
        ++seen.locks;
}

// Goes straight to the C library, since calling malloc here would count one new twice. A size of 0
// becomes 1 because new must not return null, which malloc may do for 0.
void* allocate (std::size_t size)
{
    countAllocation();
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    countAllocation();
    if (auto* p = __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    countFree (p);
    __libc_free (p);
}

template <typename Function>
Function realFunction (const char* name)
{
    // RTLD_NEXT searches the libraries after this program; an ordinary lookup could find the
    // replacement itself and recurse without end.
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}
} // namespace

// clang-format off
void* operator new (std::size_t n) { return allocate (n); }
void* operator new[] (std::size_t n) { return allocate (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { countAllocation(); return __libc_malloc (n == 0 ? 1 : n); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { countAllocation(); return __libc_malloc (n == 0 ? 1 : n); }
void* operator new (std::size_t n, std::align_val_t a) { return allocateAligned (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allocateAligned (n, a); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { countAllocation(); return __libc_memalign (static_cast<size_t> (a), n == 0 ? 1 : n); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { countAllocation(); return __libc_memalign (static_cast<size_t> (a), n == 0 ? 1 : n); }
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

extern "C"
{
void* malloc (size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

// Counts as an allocation plus a free, even if the block grows in place: realloc (nullptr, 64)
// adds one allocation only, realloc (p, 128) adds one of each.
void* realloc (void* p, size_t size)
{
    countAllocation();
    countFree (p);
    return __libc_realloc (p, size);
}

void free (void* p) { release (p); }

void* memalign (size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size) { return memalign (alignment, size); }

int posix_memalign (void** result, size_t alignment, size_t size)
{
    // The second test accepts powers of two only: 32 & 31 is 0 and passes, 24 & 23 is 16 and is
    // rejected. A rejected call is not counted.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *result = memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    static const auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    countLock();
    return real (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    static const auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    // Counted before the attempt, so a try that finds the mutex taken counts too.
    countLock();
    return real (mutex);
}

int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* deadline)
{
    static const auto real = realFunction<int (*) (pthread_mutex_t*, const struct timespec*)> ("pthread_mutex_timedlock");
    countLock();
    return real (mutex, deadline);
}
}

namespace rtwatch
{
// Covers the calling thread only. Calls must not nest: an inner one would clear the outer counts
// and end its watch.
Events countWhile (const std::function<void()>& work)
{
    seen = {};
    watching = true;
    work();
    watching = false;
    return seen;
}

// True only if the work ran to its end and strict mode, where asked for, was granted. Keeping a
// pointer to the work is enough, as this returns only after the thread has been joined.
bool AudioThread::run (Mode modeToUse, const std::function<void (AudioThread&)>& work)
{
    mode = modeToUse;
    body = &work;
    finished = false;
    refused = false;

    pthread_t thread;
    if (pthread_create (&thread, nullptr, &AudioThread::start, this) != 0)
        return false;
    serveUntilTheThreadEnds (thread);
    return finished && ! refused;
}

void* AudioThread::start (void* self)
{
    auto& audio = *static_cast<AudioThread*> (self);
    if (audio.mode == Mode::strict)
    {
        // The thread has used the heap before its first block, as every host's audio thread has:
        // the C library's thread cache is set up (a system call) outside the watch.
        __libc_free (__libc_malloc (16));
        // From here the kernel allows only read, write, exit and sigreturn. This cannot be undone,
        // hence a thread made for each run.
        if (prctl (PR_SET_SECCOMP, SECCOMP_MODE_STRICT) != 0)
        {
            audio.refused = true;
            return nullptr;
        }
    }

    (*audio.body) (audio);
    // A thread killed during its work never gets here, so run returns false.
    audio.finished = true;

    if (audio.mode == Mode::strict)
        syscall (SYS_exit, 0); // the library's own thread exit would make system calls
    return nullptr;
}

// A blocking join would deadlock with work that is waiting in onMessageThread.
void AudioThread::serveUntilTheThreadEnds (pthread_t thread)
{
    // A thread killed in strict mode never answers; its end is seen by the join.
    while (pthread_tryjoin_np (thread, nullptr) != 0)
    {
        if (const auto* task = request.load (std::memory_order_acquire))
        {
            (*task)();
            // Cleared only after the task has returned, because this lets the waiting thread go on
            // and destroy the task.
            request.store (nullptr, std::memory_order_release);
        }
        else
        {
            sched_yield();
        }
    }
}

// The task runs on the thread that called run, outside the filter and the audio thread's counts.
// There is one slot, so one request at a time.
void AudioThread::onMessageThread (const std::function<void()>& task)
{
    request.store (&task, std::memory_order_release);
    // Spins because sleeping or yielding would be a system call, fatal in strict mode.
    while (request.load (std::memory_order_acquire) != nullptr)
        __builtin_ia32_pause();
}
} // namespace rtwatch

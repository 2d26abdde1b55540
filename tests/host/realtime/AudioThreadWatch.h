#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <pthread.h>

namespace rtwatch
{
// What a watched thread did while it was watched: heap allocations and frees (every operator new
// and delete and the C allocation functions, called by any code in this process, plug-ins that
// it loaded included) and the mutex locks it took or tried.
struct Events
{
    int64_t allocations = 0;
    int64_t frees = 0;
    int64_t locks = 0;

    bool operator== (const Events&) const = default;
};

// Counts the calling thread's events while `work` runs.
Events countWhile (const std::function<void()>& work);

// Runs the work of a host's audio thread on a thread of its own, as a DAW does. Strict, the thread
// runs in the kernel's strict system-call mode, where any system call but read, write and exit
// kills it: reaching the end proves that the work made none. Whatever the work hands to the
// message thread (state restores between blocks) runs on the thread that called run(), while the
// audio thread waits without a system call.
class AudioThread
{
public:
    enum class Mode
    {
        normal,
        strict
    };

    // Runs `work` on the audio thread to its end or its death; true if it reached its end.
    bool run (Mode mode, const std::function<void (AudioThread&)>& work);

    // On the audio thread: has the message thread carry out `task` and waits for it.
    void onMessageThread (const std::function<void()>& task);

private:
    static void* start (void* self);
    void serveUntilTheThreadEnds (pthread_t thread);

    Mode mode = Mode::normal;
    const std::function<void (AudioThread&)>* body = nullptr;
    std::atomic<const std::function<void()>*> request { nullptr };
    std::atomic<bool> refused { false }, finished { false };
};
} // namespace rtwatch

// A library loaded the way a plug-in is, whose calls make the events the watch counts: proof that
// a loaded library's allocations, locks and system calls reach the test program's counters.

#include <cstdlib>
#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" __attribute__ ((visibility ("default"))) void velmoraProbeAllocateAndLock()
{
    static std::mutex mutex;
    const std::scoped_lock lock (mutex);
    // Kept through volatile pointers, so that the compiler cannot leave the pairs out.
    int* volatile object = new int (1);
    void* volatile block = std::malloc (32);
    std::free (block);
    delete object;
}

extern "C" __attribute__ ((visibility ("default"))) void velmoraProbeCallTheSystem()
{
    syscall (SYS_getppid);
}

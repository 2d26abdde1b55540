#include "processor/ProcessingThread.h"

namespace halyard
{
namespace
{
// In the thread's static block: a library loaded by a host reaches it with one instruction, with no
// call that could allocate it on the thread's first use.
[[gnu::tls_model ("initial-exec")]] thread_local bool processingThread = false;
} // namespace

void markProcessingThread() noexcept { processingThread = true; }

bool isProcessingThread() noexcept { return processingThread; }
} // namespace halyard

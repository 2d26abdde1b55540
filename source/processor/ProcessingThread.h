#pragma once

namespace halyard
{
// Whether the calling thread has processed audio through the plug-in: set by every block, read
// by the plug-in binaries' allocator (source/module/), which serves such threads from a pool.
void markProcessingThread() noexcept;
bool isProcessingThread() noexcept;
} // namespace halyard

#pragma once

#include "render/Options.h"

namespace render
{
// Renders each input of a batch in a process of its own, options.jobs at a time, and reports
// each failure on its own line while the others go on. Throws RenderError, with the exit code of
// the first failure, when any input failed.
void runBatch (const Options& options);
} // namespace render

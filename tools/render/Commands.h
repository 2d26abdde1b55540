#pragma once

#include "render/Options.h"

namespace render
{
// Carries out what the options ask for; throws RenderError.
void runCommand (const Options& options);
} // namespace render

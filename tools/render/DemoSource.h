#pragma once

#include "render/AudioFiles.h"

namespace render
{
// A dry stereo phrase made here, so the demo needs no file: a bar of kick, snare and hi-hat,
// then a plucked phrase that ends on a held note, then silence for the tails.
Audio makeDemoSource (double rate);
} // namespace render

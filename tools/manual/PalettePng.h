#pragma once

#include <juce_graphics/juce_graphics.h>

namespace manual
{
// Writes the picture as a PNG of at most 256 colours, a fraction of the size of a full-colour one,
// so that the manual's pictures stay small enough to commit. A picture of 256 colours or fewer
// keeps them exactly; a richer one is reduced by median cut, without dithering. False when the
// file could not be written.
bool writePalettePng (const juce::Image& picture, const juce::File& file);
} // namespace manual

#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's named colours and the per-channel colour arithmetic its drawings use.
namespace hyui::palette
{
inline const juce::Colour amber { 0xfff2a93b };
inline const juce::Colour blue { 0xff5cd0f8 };
inline const juce::Colour clipRed { 0xffff4d4d };
inline const juce::Colour labelGrey { 0xffdfe6ee };
inline const juce::Colour bright { 0xfff4f7fa };
inline const juce::Colour dim { 0xff8d99a6 };
inline const juce::Colour white { 0xffffffff };
inline const juce::Colour shadow { 0xff000000 };

inline const juce::Colour windowFill { 0xff101114 };
inline const juce::Colour machine1Title { 0xffffd27a };
inline const juce::Colour machine2Title { 0xffb0ebff };
} // namespace hyui::palette

namespace hyui
{
// Moves each colour channel towards 255: c becomes 255 - (255 - c) * factor, truncated.
juce::Colour lighten (juce::Colour colour, float factor);

// Scales each colour channel: c becomes c * factor, truncated.
juce::Colour darken (juce::Colour colour, float factor);

// The colour with the given alpha (0..255).
inline juce::Colour withAlpha (juce::Colour colour, int alpha)
{
    return colour.withAlpha (static_cast<juce::uint8> (alpha));
}

// The colour with its alpha multiplied by factor (0..1).
juce::Colour fade (juce::Colour colour, float factor);
} // namespace hyui

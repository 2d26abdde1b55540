/*
 * Does the colour arithmetic channel by channel; factors are expected in 0..1, since larger or
 * negative ones could leave the 0..255 range before the cast to uint8.
 */
#include "editor/Palette.h"

namespace hyui
{
namespace
{
juce::uint8 lightenChannel (juce::uint8 channel, float factor)
{
    // At factor 0.5 a channel of 100 gives 255 - 77.5 = 177.5, cut to 177.
    return static_cast<juce::uint8> (255.0f - static_cast<float> (255 - channel) * factor);
}

juce::uint8 darkenChannel (juce::uint8 channel, float factor)
{
    return static_cast<juce::uint8> (static_cast<float> (channel) * factor);
}
} // namespace

juce::Colour lighten (juce::Colour colour, float factor)
{
    return juce::Colour (lightenChannel (colour.getRed(), factor),
                         lightenChannel (colour.getGreen(), factor),
                         lightenChannel (colour.getBlue(), factor),
                         colour.getAlpha());
}

juce::Colour darken (juce::Colour colour, float factor)
{
    return juce::Colour (darkenChannel (colour.getRed(), factor),
                         darkenChannel (colour.getGreen(), factor),
                         darkenChannel (colour.getBlue(), factor),
                         colour.getAlpha());
}

juce::Colour fade (juce::Colour colour, float factor)
{
    // Rounded, unlike the colour channels: alpha 191 at 0.25 is 47.75, which becomes 48.
    return colour.withAlpha (static_cast<juce::uint8> (juce::roundToInt (colour.getAlpha() * factor)));
}
} // namespace hyui

/*
 * Hands out the embedded pictures through JUCE's image cache, which drops an image nobody has held
 * for a while; a caller that keeps the returned image avoids decoding it again.
 */
#include "editor/Pictures.h"

#include <VelmoraPictures.h>

namespace hyui::pictures
{
juce::Image panel()
{
    return juce::ImageCache::getFromMemory (VelmoraPictures::panel_bg_jpg, VelmoraPictures::panel_bg_jpgSize);
}

juce::Image name()
{
    return juce::ImageCache::getFromMemory (VelmoraPictures::name_png, VelmoraPictures::name_pngSize);
}

juce::Image logo()
{
    return juce::ImageCache::getFromMemory (VelmoraPictures::logo_png, VelmoraPictures::logo_pngSize);
}

Knob::CapPicture machineCap()
{
    // The numbers belong to this picture, so another image needs its own.
    return { juce::ImageCache::getFromMemory (VelmoraPictures::knob_big_png, VelmoraPictures::knob_big_pngSize),
             0.0f, 537.0f, { 303.9f, 310.5f } };
}

Knob::ShadowPicture machineShadow()
{
    return { juce::ImageCache::getFromMemory (VelmoraPictures::knob_shadow_png, VelmoraPictures::knob_shadow_pngSize),
             1123.3f, { 497.3f, 489.3f } };
}
} // namespace hyui::pictures

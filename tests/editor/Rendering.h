/*
 * Paints a component into an in-memory image and reduces pixels to numbers and colours that tests
 * can assert on. A test renders first, then reads pixels directly or through the brightest and
 * darkest scans, and compares them with an expected colour blended from palette colours. The
 * functions share no state; the image is the one thing handed from step to step.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/Palette.h"

namespace rendering
{
// Paints a component as the window shows it: over the window's dark fill, at the given
// physical pixel scale.
inline juce::Image render (juce::Component& component, float pixelScale = 1.0f)
{
    juce::Image image (juce::Image::RGB,
                       juce::roundToInt (component.getWidth() * pixelScale),
                       juce::roundToInt (component.getHeight() * pixelScale),
                       true);
    juce::Graphics g (image);
    // Filled before the scale is added, so the backdrop covers the whole pixel image whatever the
    // scale. The component paints after it and blends its translucent parts over this fill.
    g.fillAll (hyui::palette::windowFill);
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    component.paintEntireComponent (g, true);
    return image;
}

inline void saveForReview (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (VELMORA_REVIEW_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // A FileOutputStream opens an existing file at its end, so without this a second run would
    // append its PNG to the old one.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

// The colour seen where `colour` is drawn over `background`.
inline juce::Colour over (juce::Colour background, juce::Colour colour)
{
    return background.overlaidWith (colour);
}

inline juce::Colour between (juce::Colour from, juce::Colour to, float proportion)
{
    return from.interpolatedWith (to, proportion);
}

// The largest difference in a single channel, with alpha ignored: (10, 20, 30) against (12, 17,
// 30) gives 3.
inline int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()),
                       std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

inline testing::AssertionResult near (juce::Colour seen, juce::Colour expected, int tolerance = 3)
{
    if (channelDistance (seen, expected) <= tolerance)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "saw " << seen.toDisplayString (false) << ", expected "
                                       << expected.toDisplayString (false);
}

// A plain mean of the channels from 0 to 255, unweighted for the eye: (30, 60, 90) gives 60.
inline float brightness (juce::Colour colour)
{
    return (colour.getRed() + colour.getGreen() + colour.getBlue()) / 3.0f;
}

// The brightest and the darkest pixel inside an area of an image.
inline juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Also the answer for an empty area. On a tie the first pixel in row order stays.
    juce::Colour best = juce::Colours::black;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (brightness (image.getPixelAt (x, y)) > brightness (best))
                best = image.getPixelAt (x, y);

    return best;
}

inline juce::Colour darkestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // An empty area gives white. Pixels outside the image read as transparent black, so an area
    // that overhangs it gives black.
    juce::Colour best = juce::Colours::white;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (brightness (image.getPixelAt (x, y)) < brightness (best))
                best = image.getPixelAt (x, y);

    return best;
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace rendering

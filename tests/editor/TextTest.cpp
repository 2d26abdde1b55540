#include "Rendering.h"
#include "editor/Palette.h"
#include "editor/Text.h"

using rendering::near;

namespace
{
struct ArithmeticCase
{
    juce::Colour result;
    juce::Colour expected;
};

TEST (ColourArithmetic, WorksPerChannelAndTruncates)
{
    const ArithmeticCase cases[] = {
        { hyui::lighten (hyui::palette::amber, 0.6666667f), juce::Colour (246, 197, 124) },
        { hyui::darken (hyui::palette::amber, 0.8f), juce::Colour (193, 135, 47) },
        { hyui::darken (juce::Colour (6, 12, 255), 0.8333333f), juce::Colour (5, 10, 212) },
        { hyui::lighten (juce::Colour (0x80000000), 0.5f), juce::Colour (0x807f7f7f) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.result.getARGB(), c.expected.getARGB()) << c.result.toDisplayString (true);
}

// Paints shadowed text in white of the given alpha on a transparent image.
juce::Image shadowedText (const juce::String& text, juce::uint8 alpha, float scale, bool exactRows = false)
{
    juce::Image image (juce::Image::ARGB, 200, 120, true);
    juce::Graphics g (image);

    // The renderer places cached glyphs on whole pixel rows; a hair of rotation makes it
    // draw them as exact outlines, so that sub-pixel offsets can be measured.
    if (exactRows)
        g.addTransform (juce::AffineTransform::rotation (1.0e-4f, 100.0f, 60.0f));

    g.setFont (hyui::makeFont (80.0f));
    hyui::drawShadowedText (g, text, { 0.0f, 0.0f, 200.0f, 110.0f }, juce::Justification::centred,
                            juce::Colours::white.withAlpha (alpha), scale);
    return image;
}

int strongestPureShadow (const juce::Image& image)
{
    auto strongest = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto pixel = image.getPixelAt (x, y); (pixel.getARGB() & 0xffffff) == 0)
                strongest = juce::jmax (strongest, static_cast<int> (pixel.getAlpha()));

    return strongest;
}

TEST (ShadowedText, ShadowAlphaIsSixTenthsOfTheTextAlpha)
{
    EXPECT_NEAR (strongestPureShadow (shadowedText ("I", 204, 1.0f)), 122, 1);
    EXPECT_NEAR (strongestPureShadow (shadowedText ("I", 255, 1.0f)), 153, 1);
    EXPECT_EQ (strongestPureShadow (shadowedText ("I", 0, 1.0f)), 0);
}

// In a column through the stem of an opaque "I", the shadow shows only below the letter,
// with 0.6 alpha, so the extra alpha over the letter's own coverage gives its offset.
float shadowOffsetThroughStem (float scale)
{
    const auto image = shadowedText ("I", 255, scale, true);
    const auto stem = image.getBounds().getCentreX();
    auto textCoverage = 0.0f;
    auto totalAlpha = 0.0f;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto pixel = image.getPixelAt (stem, y);
        textCoverage += pixel.getFloatAlpha() * pixel.getFloatRed();
        totalAlpha += pixel.getFloatAlpha();
    }

    return (totalAlpha - textCoverage) / 0.6f;
}

TEST (ShadowedText, ShadowLiesOnePointTwoTimesScaleBelow)
{
    rendering::saveForReview (shadowedText ("I", 255, 2.0f), "shadowed_text_scale2");
    EXPECT_NEAR (shadowOffsetThroughStem (1.0f), 1.2f, 0.1f);
    EXPECT_NEAR (shadowOffsetThroughStem (2.0f), 2.4f, 0.1f);
}

// A window-size button at 150 % once lost its " %": text too wide for its area overhangs it,
// centred, instead of losing its last characters.
TEST (ShadowedText, TooWideForItsAreaIsDrawnWhole)
{
    juce::Image image (juce::Image::RGB, 120, 30, true);
    {
        juce::Graphics g (image);
        g.setFont (hyui::makeFont (20.0f));
        hyui::drawShadowedText (g, "WWWWW", { 40.0f, 0.0f, 40.0f, 30.0f }, juce::Justification::centred, hyui::palette::white, 1.0f);
    }

    EXPECT_GT (rendering::brightness (rendering::brightestIn (image, { 0, 0, 38, 30 })), 200.0f) << "overhangs to the left";
    EXPECT_GT (rendering::brightness (rendering::brightestIn (image, { 82, 0, 38, 30 })), 200.0f) << "overhangs to the right";
}
} // namespace

/*
 * Paints faders into images and checks their pixels: the track's colours on either side of the
 * thumb, the fading of a disabled fader and the sizes at scale two. makeFader builds a fader,
 * render turns it into an image, and trackAt or a direct pixel read picks the colours to compare.
 * Each test builds its own faders, so no state passes between them.
 */
#include "Rendering.h"
#include "editor/Fader.h"

using namespace rendering;
namespace palette = hyui::palette;

namespace
{
std::unique_ptr<hyui::Fader> makeFader (double value, float scale = 1.0f)
{
    auto fader = std::make_unique<hyui::Fader>();
    fader->leftColour = palette::amber;
    fader->rightColour = palette::blue;
    fader->scale = scale;
    // The range goes first because a slider limits a value to the range in force.
    fader->setRange (0.0, 1.0);
    fader->setValue (value, juce::dontSendNotification);
    fader->setSize (juce::roundToInt (220 * scale), juce::roundToInt (30 * scale));
    return fader;
}

// The track colour at a pixel column, between the gradient's two ends.
juce::Colour trackAt (const hyui::Fader& fader, const juce::Image& image, float proportion)
{
    // The fader gives the track's ends, so proportion covers the thumb's travel and not the whole
    // width. These are component coordinates, so the image must have one pixel per unit.
    const auto x0 = fader.getPositionOfValue (0.0);
    const auto x1 = fader.getPositionOfValue (1.0);
    return image.getPixelAt (static_cast<int> (x0 + proportion * (x1 - x0)), image.getHeight() / 2);
}

struct TrackCase
{
    const char* name;
    double value;
    float proportion;
    juce::Colour expected;
};

TEST (Fader, TrackTurnsFromTheLeftColourToTheRightColourAtTheThumb)
{
    const auto paleAmber = juce::Colour (244, 186, 98);
    const auto deepBlue = juce::Colour (76, 173, 206);
    // With the thumb in the middle each gradient spans half the track: 0.2 is 0.2 / 0.5 = 0.4
    // along the left one, 0.8 is 0.3 / 0.5 = 0.6 along the right one.
    const TrackCase cases[] = {
        { "minimum, near the left end", 0.0, 0.15f, between (palette::blue, deepBlue, 0.15f) },
        { "minimum, near the right end", 0.0, 0.95f, between (palette::blue, deepBlue, 0.95f) },
        { "maximum, near the left end", 1.0, 0.05f, between (paleAmber, palette::amber, 0.05f) },
        { "maximum, near the right end", 1.0, 0.85f, between (paleAmber, palette::amber, 0.85f) },
        { "middle, left part", 0.5, 0.2f, between (paleAmber, palette::amber, 0.4f) },
        { "middle, right part", 0.5, 0.8f, between (palette::blue, deepBlue, 0.6f) },
    };

    for (const auto& c : cases)
    {
        const auto fader = makeFader (c.value);
        const auto image = render (*fader);
        saveForReview (image, juce::String ("fader ") + juce::String (c.value));
        EXPECT_TRUE (near (trackAt (*fader, image, c.proportion), c.expected, 4)) << c.name;
    }
}

TEST (Fader, DisabledFaderFadesAllButTheThumbShadow)
{
    const auto enabled = makeFader (0.5);
    const auto disabled = makeFader (0.5);
    disabled->setEnabled (false);
    const auto bright = render (*enabled);
    const auto faded = render (*disabled);
    saveForReview (faded, "fader disabled");

    const auto trackColour = trackAt (*enabled, bright, 0.2f);
    EXPECT_TRUE (near (trackAt (*disabled, faded, 0.2f), over (palette::windowFill, trackColour.withAlpha (0.4f))));

    const auto xv = static_cast<int> (enabled->getPositionOfValue (0.5));
    const auto thumb = brightness (bright.getPixelAt (xv, 15));
    // Shows that the sampled pixel is a bright one, so the ratio below cannot be met by two dark
    // pixels.
    EXPECT_GT (thumb, 150.0f);
    EXPECT_LT (brightness (faded.getPixelAt (xv, 15)), thumb * 0.6f);

    // Between the body's lower edge (y 25) and the shadow's (y 27).
    EXPECT_EQ (bright.getPixelAt (xv, 26), faded.getPixelAt (xv, 26));
    EXPECT_TRUE (near (faded.getPixelAt (xv, 26), over (palette::windowFill, juce::Colour (0x80000000))));
}

bool isGreyThumb (juce::Colour colour)
{
    const auto spread = juce::jmax (colour.getRed(), colour.getGreen(), colour.getBlue())
                        - juce::jmin (colour.getRed(), colour.getGreen(), colour.getBlue());
    // The small spread rules out the coloured track, such as (244, 186, 98) with a spread of 146;
    // the brightness rules out dark greys.
    return spread < 30 && brightness (colour) > 60.0f;
}

TEST (Fader, SizesDoubleAtScaleTwo)
{
    const auto fader = makeFader (0.5, 2.0f);
    // Pixel scale 1 leaves the doubling to the fader's own scale.
    const auto image = render (*fader, 1.0f);
    saveForReview (image, "fader scale 2");

    const auto trackColumn = static_cast<int> (fader->getPositionOfValue (0.2));
    auto trackRows = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        trackRows += brightness (image.getPixelAt (trackColumn, y)) > 60.0f ? 1 : 0;

    const auto cy = image.getHeight() / 2;
    auto thumbColumns = 0;

    for (int x = 0; x < image.getWidth(); ++x)
        thumbColumns += isGreyThumb (image.getPixelAt (x, cy)) ? 1 : 0;

    EXPECT_EQ (trackRows, 10);
    EXPECT_NEAR (thumbColumns, 40, 2);
}
} // namespace

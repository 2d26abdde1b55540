/*
 * Paints the fixed parts of the editor into one image: window fill, panel picture, lettering,
 * logo, titles and captions, in that order, so later layers lie on top. Positions are written in
 * base pixels on a 1000 by 650 layout and multiplied by the scale just before drawing. The machine
 * title is not part of that image; it has its own drawing function and a matching area, so it can
 * change without a new render. Pictures that are not valid are left out, and the rest is still
 * drawn.
 */
#include "editor/Background.h"

#include "editor/Palette.h"
#include "editor/Pictures.h"
#include "editor/Text.h"

namespace hyui::background
{
namespace
{
// Turns design columns into base pixels: column 805 lands at about 517.7.
constexpr float gridX = 0.6430868f;

juce::Rectangle<float> scaled (juce::Rectangle<float> area, float scale)
{
    return { area.getX() * scale, area.getY() * scale, area.getWidth() * scale, area.getHeight() * scale };
}

// Text areas snap to whole pixels once scaled.
juce::Rectangle<float> scaledToPixels (juce::Rectangle<float> area, float scale)
{
    // Position and size are rounded separately, so the right and bottom edges can differ by a
    // pixel from the rounded true edges. At scale 1 the EXTRAS area becomes 646, 198, 78, 26.
    const auto s = scaled (area, scale);
    return { static_cast<float> (juce::roundToInt (s.getX())), static_cast<float> (juce::roundToInt (s.getY())),
             static_cast<float> (juce::roundToInt (s.getWidth())), static_cast<float> (juce::roundToInt (s.getHeight())) };
}

// A picture drawn w base pixels wide, keeping its proportions, its left edge at x and its
// vertical centre at cy.
juce::Rectangle<float> pictureArea (const juce::Image& picture, float x, float cy, float w)
{
    // Divides by the picture's width, so callers check isValid first. A 440 by 100 picture drawn
    // 220 wide is 50 high, and with cy 47.5 its top is at 22.5.
    const auto h = w * static_cast<float> (picture.getHeight()) / static_cast<float> (picture.getWidth());
    return { x, cy - h / 2, w, h };
}

// With alphaOnly the picture serves as a stencil: its alpha channel is filled with the current
// colour, which is how the lettering gets its shadow.
void drawPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area, bool alphaOnly = false)
{
    g.drawImage (picture, area, juce::RectanglePlacement::stretchToFit, alphaOnly);
}

void drawLettering (juce::Graphics& g, float scale)
{
    const auto lettering = pictures::name();
    if (! lettering.isValid())
        return;

    const auto area = pictureArea (lettering, 55.0f, 47.5f, 220.0f);
    g.setColour (withAlpha (palette::shadow, 115));
    drawPicture (g, lettering, scaled (area.translated (1.5f, 2.0f), scale), true);
    // The shadow colour leaves the context at an alpha of 115 out of 255, which would also fade
    // the picture drawn next.
    g.setOpacity (1.0f);
    drawPicture (g, lettering, scaled (area, scale));
}

void drawLogo (juce::Graphics& g, float scale)
{
    const auto logo = pictures::logo();
    if (logo.isValid())
        drawPicture (g, logo, logoArea (scale));
}

// Area and size are in base pixels and are scaled when drawn; kerning is passed on unscaled. The
// text is read as UTF-8.
struct StaticText
{
    const char* text;
    juce::Rectangle<float> area;
    float size;
    float kerning;
    juce::Colour colour;
    juce::Justification justification;
};

void drawStaticText (juce::Graphics& g, const StaticText& t, float scale, hyui::Weight weight = hyui::Weight::bold)
{
    g.setFont (makeFont (t.size * scale, weight, t.kerning));
    drawShadowedText (g, juce::String::fromUTF8 (t.text), scaledToPixels (t.area, scale), t.justification, t.colour, scale);
}

void drawTitlesAndMarks (juce::Graphics& g, float scale)
{
    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;
    const StaticText texts[] = {
        { "EXTRAS", { 645.6591f, 198.02176f, 78.45659f, 25.71711f }, 15.0f, 0.06f, palette::bright, left },
        { "BALANCE", { 645.6591f, 147.87338f, 69.45338f, 27.002966f }, 12.5f, 0.12f, palette::labelGrey, left },
        { "1", { 716.3987f, 147.87338f, 18.00643f, 27.002966f }, 16.0f, 0.0f, palette::amber, centred },
        { "2", { 940.1929f, 147.87338f, 19.292604f, 27.002966f }, 16.0f, 0.0f, palette::blue, centred },
    };

    for (const auto& t : texts)
        drawStaticText (g, t, scale);
}

void drawCaptions (juce::Graphics& g, float scale)
{
    struct Caption
    {
        const char* text;
        float a, b; // design columns
    };
    const Caption captions[] = {
        { "for a send / aux", 805, 968 }, { "converter hiss", 982, 1146 }, { "output pair", 1162, 1326 }, { "on / bypass", 1342, 1490 }
    };

    for (const auto& c : captions)
    {
        // The caption at columns 805 to 968 gets an area starting at about 517.7 and 104.8 wide,
        // and its text is centred in it.
        const StaticText t { c.text, { c.a * gridX, 581.8496f, (c.b - c.a) * gridX, 22.502472f }, 11.0f, 0.0f,
                             withAlpha (palette::labelGrey, 204), juce::Justification::centred };
        drawStaticText (g, t, scale, hyui::Weight::plain);
    }
}
} // namespace

// Width and height are in logical pixels, and pixelScale sets how many image pixels each one gets:
// 1000 wide at 2 gives 2000. The lower limit of 1 keeps the image valid when a size is zero. The
// image is created without being cleared, so the fill has to come before anything else.
juce::Image render (int width, int height, float scale, float pixelScale)
{
    juce::Image image (juce::Image::RGB, juce::jmax (1, juce::roundToInt (width * pixelScale)),
                       juce::jmax (1, juce::roundToInt (height * pixelScale)), false);
    juce::Graphics g (image);
    // From here on the drawing code works in logical pixels. Text areas are therefore snapped to
    // logical pixels, before pixelScale applies.
    g.addTransform (juce::AffineTransform::scale (pixelScale));
    g.fillAll (palette::windowFill);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (const auto panel = pictures::panel(); panel.isValid())
        drawPicture (g, panel, { 0.0f, 0.0f, 1000.0f * scale, 650.0f * scale });

    drawLettering (g, scale);
    drawLogo (g, scale);
    drawTitlesAndMarks (g, scale);
    drawCaptions (g, scale);
    return image;
}

// Empty when there is no logo. drawLogo places the picture with this same function, so the area
// and the painted logo stay together.
juce::Rectangle<float> logoArea (float scale)
{
    const auto logo = pictures::logo();
    if (! logo.isValid())
        return {};

    return scaled (pictureArea (logo, 56.5f, 467.5f, 115.0f), scale);
}

void drawMachineTitle (juce::Graphics& g, const juce::String& title, juce::Colour colour, float scale)
{
    // Size, kerning, top and height match the EXTRAS title, which keeps the two on one line;
    // change them together.
    g.setFont (makeFont (15.0f * scale, Weight::bold, 0.06f));
    drawShadowedText (g, title, scaledToPixels ({ 55.305466f, 198.02176f, 108.03858f, 25.71711f }, scale),
                      juce::Justification::centredLeft, colour, scale);
}

// Slightly larger than the area the title is drawn in: at scale 1 it is 51, 196, 117, 29 around a
// text area of 55, 198, 108, 26. If the title's area moves, this one has to move with it.
juce::Rectangle<int> machineTitleArea (float scale)
{
    return scaledToPixels ({ 51.446945f, 196.09297f, 117.041794f, 28.93175f }, scale).toNearestInt();
}
} // namespace hyui::background

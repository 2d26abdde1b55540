/*
 * Roughens pictures in two ways. Brushing and grain read and rewrite an image's pixels directly,
 * adding the same amount to red, green and blue so that the change is in brightness. Scratches and
 * the vignette are drawn through a graphics context and so follow its scale and clip. The random
 * generator belongs to the caller and moves on with each use, which makes the result depend on the
 * order of calls.
 */
#include "Texture.h"

namespace texture
{
namespace
{
juce::uint8 clampChannel (float value)
{
    // Limiting comes before the cast, so 250 + 9 gives 255 and does not wrap.
    return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, value));
}

void addToPixel (juce::Image::BitmapData& data, int x, int y, float amount)
{
    const auto colour = data.getPixelColour (x, y);

    // Fully transparent pixels stay untouched, which keeps the noise off an empty background.
    if (colour.getAlpha() == 0)
        return;

    data.setPixelColour (x, y, juce::Colour (clampChannel (colour.getRed() + amount),
                                             clampChannel (colour.getGreen() + amount),
                                             clampChannel (colour.getBlue() + amount),
                                             colour.getAlpha()));
}

// One row of smooth random values: white noise averaged over a moving window.
std::vector<float> streakRow (int length, int window, juce::Random& random)
{
    // The extra window of values lets the sliding sum read ahead at the last position.
    std::vector<float> noise (static_cast<size_t> (length + window));

    for (auto& value : noise)
        value = random.nextFloat() * 2.0f - 1.0f;

    std::vector<float> row (static_cast<size_t> (length));
    auto sum = 0.0f;

    for (int i = 0; i < window; ++i)
        sum += noise[static_cast<size_t> (i)];

    for (int x = 0; x < length; ++x)
    {
        // Dividing by the square root keeps the spread near 0.58 for any window. Dividing by a
        // window of 40 would shrink it to about 0.09.
        row[static_cast<size_t> (x)] = sum / std::sqrt (static_cast<float> (window));
        sum += noise[static_cast<size_t> (x + window)] - noise[static_cast<size_t> (x)];
    }

    return row;
}
} // namespace

void brush (juce::Image& image, juce::Rectangle<int> area, float strength, juce::Random& random)
{
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        // One offset shifts the whole row: at strength 9 it lies within 4.5 levels either way.
        const auto rowLevel = (random.nextFloat() - 0.5f) * strength;
        const auto streaks = streakRow (area.getWidth(), 40, random);

        for (int x = area.getX(); x < area.getRight(); ++x)
            addToPixel (data, x, y, rowLevel + streaks[static_cast<size_t> (x - area.getX())] * strength * 0.6f);
    }
}

void grain (juce::Image& image, juce::Rectangle<int> area, float strength, juce::Random& random)
{
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            addToPixel (data, x, y, (random.nextFloat() - 0.5f) * strength);
}

void scratch (juce::Graphics& g, juce::Rectangle<float> area, int count, juce::Random& random)
{
    for (int i = 0; i < count; ++i)
    {
        const juce::Point<float> start { area.getX() + random.nextFloat() * area.getWidth(),
                                         area.getY() + random.nextFloat() * area.getHeight() };
        // Four in five scratches stay within 0.125 radians of horizontal, the rest within 1.5.
        const auto angle = (random.nextFloat() - 0.5f) * (random.nextFloat() < 0.8f ? 0.25f : 3.0f);
        // The product of two random values favours short scratches: 48 units on average, below 168
        // at most.
        const auto length = 8.0f + random.nextFloat() * random.nextFloat() * 160.0f;
        const auto end = start + juce::Point<float> (std::cos (angle), std::sin (angle)) * length;
        const auto light = random.nextFloat() < 0.7f;

        g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (0.03f + random.nextFloat() * 0.07f));
        g.drawLine ({ start, end }, 0.3f + random.nextFloat() * 0.5f);
    }
}

void vignette (juce::Graphics& g, juce::Rectangle<float> area, float strength)
{
    const auto centre = area.getCentre();
    juce::ColourGradient shade (juce::Colours::transparentBlack, centre.x, centre.y,
                                juce::Colours::black.withAlpha (strength), area.getX(), area.getY(), true);
    // The shade stays clear up to 0.6 of the way to a corner. In a 1000 x 650 area the middle of
    // the top edge, at 0.55, is untouched, while the middle of a side, at 0.84, gets about 0.21 of
    // the 0.35.
    shade.addColour (0.6, juce::Colours::transparentBlack);
    g.setGradientFill (shade);
    g.fillRect (area);
}
} // namespace texture

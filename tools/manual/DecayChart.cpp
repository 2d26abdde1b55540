/*
 * Paints the decay times into an image in memory. The scale is worked out first from both the
 * labelled and the measured times; grid and markers then take their positions from the same Axes,
 * which keeps them aligned. The series from the labels is drawn before the measured one, so
 * measured markers lie on top where the two meet.
 */
#include "DecayChart.h"

#include <cmath>

namespace manual
{
namespace
{
    constexpr int width = 900, height = 470;
    const juce::Colour background (0xff14161b), panel (0xff1c1f26), grid (0xff2c313b), text (0xffd8dce4), dimText (0xff8a92a0),
        measuredColour (0xfff0b44c), labelColour (0xff6b8cff);

    double labelledSeconds (const DecayStep& step) { return step.label.getDoubleValue(); }

    // Rounds up to a whole second, so a longest time of 2.08 s gives a scale to 3. Starting from 1
    // keeps the scale above zero, which Axes::y divides by, even for an empty list or labels that
    // read as 0.
    double topOfScale (const std::vector<DecayStep>& steps)
    {
        double top = 1.0;
        for (const auto& step : steps)
            top = std::max ({ top, labelledSeconds (step), step.t30.value_or (0.0) });
        return std::ceil (top);
    }

    struct Axes
    {
        juce::Rectangle<float> area;
        int count;
        double top;

        // Each step has a slot of equal width and sits in its middle. With ten steps on an area
        // 800 wide that starts at 70, step 0 lies at 110 and step 9 at 830. Steps must run from 0
        // to count - 1 to stay inside the area.
        float x (int step) const { return area.getX() + area.getWidth() * (static_cast<float> (step) + 0.5f) / static_cast<float> (count); }
        // Screen coordinates grow downwards, so the time is taken off the bottom edge. With a
        // bottom of 410, a height of 310 and a top of 5 s, 2.5 s lands at 255.
        float y (double seconds) const { return area.getBottom() - area.getHeight() * static_cast<float> (seconds / top); }
    };

    void drawGrid (juce::Graphics& g, const Axes& axes, const std::vector<DecayStep>& steps)
    {
        g.setColour (panel);
        g.fillRect (axes.area);
        g.setFont (13.0f);
        // The top is a whole number, so the last line falls on the upper edge of the panel.
        for (int s = 0; s <= static_cast<int> (axes.top); ++s)
        {
            g.setColour (grid);
            g.drawHorizontalLine (juce::roundToInt (axes.y (s)), axes.area.getX(), axes.area.getRight());
            g.setColour (dimText);
            g.drawText (juce::String (s) + " s", juce::Rectangle<float> (axes.area.getX() - 50.0f, axes.y (s) - 9.0f, 42.0f, 18.0f),
                        juce::Justification::centredRight);
        }
        // The labels keep the dim colour and the small font that the loop above left set.
        for (const auto& step : steps)
            g.drawText (step.label, juce::Rectangle<float> (axes.x (step.step) - 26.0f, axes.area.getBottom() + 6.0f, 52.0f, 18.0f),
                        juce::Justification::centred);
        g.setColour (text);
        g.drawText ("DECAY lever", juce::Rectangle<float> (axes.area.getX(), axes.area.getBottom() + 28.0f, axes.area.getWidth(), 18.0f),
                    juce::Justification::centred);
    }

    void drawSeries (juce::Graphics& g, const Axes& axes, const std::vector<DecayStep>& steps, juce::Colour colour, bool measured)
    {
        juce::Path line;
        for (const auto& step : steps)
        {
            // A step whose T30 is missing gets neither marker nor number, while its labelled time
            // still shows in the other series.
            const auto seconds = measured ? step.t30 : std::optional<double> (labelledSeconds (step));
            if (! seconds)
                continue;
            const juce::Point<float> point (axes.x (step.step), axes.y (*seconds));
            line.isEmpty() ? line.startNewSubPath (point) : line.lineTo (point);
            g.setColour (colour);
            if (measured)
                g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (point));
            else
                g.drawEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (point), 1.5f);
            if (measured)
                g.drawText (juce::String (*seconds, 2), juce::Rectangle<float> (point.x - 26.0f, point.y - 26.0f, 52.0f, 16.0f),
                            juce::Justification::centred);
        }
        g.setColour (colour.withAlpha (0.6f));
        g.strokePath (line, juce::PathStrokeType (measured ? 2.0f : 1.0f));
    }

    // Repeats the marker shapes of drawSeries by hand, filled for measured and hollow for
    // labelled, so a change of size or colour there has to be made here too.
    void drawLegend (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setFont (13.0f);
        g.setColour (measuredColour);
        g.fillEllipse (area.getX(), area.getCentreY() - 4.5f, 9.0f, 9.0f);
        g.drawText ("measured T30 at 500 Hz", area.withTrimmedLeft (16.0f), juce::Justification::centredLeft);
        g.setColour (labelColour);
        g.drawEllipse (area.getX() + 210.0f, area.getCentreY() - 4.5f, 9.0f, 9.0f, 1.5f);
        g.drawText ("the time on the label", area.withTrimmedLeft (226.0f), juce::Justification::centredLeft);
    }
} // namespace

juce::Image paintDecayChart (const std::vector<DecayStep>& steps)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    g.setColour (text);
    g.setFont (18.0f);
    g.drawText ("Reverb program: decay time of each DECAY step", 70, 14, width - 140, 26, juce::Justification::centredLeft);
    g.setColour (dimText);
    g.setFont (13.0f);
    g.drawText ("Impulse response at 48 kHz, WET ONLY on, other controls at their defaults; T30 in the 500 Hz octave band", 70, 40,
                width - 140, 18, juce::Justification::centredLeft);
    drawLegend (g, { 70.0f, 62.0f, 500.0f, 18.0f });

    // Leaves 70 pixels to the left for the seconds and 60 below for the step labels and the
    // caption. An empty list makes the count 0, but x(), which divides by it, is called just
    // inside loops over the steps.
    const Axes axes { { 70.0f, 100.0f, width - 100.0f, height - 160.0f }, static_cast<int> (steps.size()), topOfScale (steps) };
    drawGrid (g, axes, steps);
    drawSeries (g, axes, steps, labelColour, false);
    drawSeries (g, axes, steps, measuredColour, true);
    return image;
}
} // namespace manual

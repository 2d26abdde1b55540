#include "render/ReportPicture.h"

#include "render/Analysis.h"
#include "render/Numbers.h"
#include "render/RenderError.h"

#include <algorithm>

namespace render
{
namespace
{
    constexpr int width = 1600;
    constexpr int margin = 70;
    const juce::Colour background (0xff14161b), panel (0xff1c1f26), grid (0xff2c313b), text (0xffd8dce4), dimText (0xff8a92a0),
        waveColour (0xff5fd3c4), tailMarker (0xfff0b44c);

    const juce::Colour bandColours[] { juce::Colour (0xff6b8cff), juce::Colour (0xff57c7ff), juce::Colour (0xff4fe0b0), juce::Colour (0xffa6e25a),
                                       juce::Colour (0xfff2d64b), juce::Colour (0xffffa34d), juce::Colour (0xffff6b6b), juce::Colour (0xffe58cff) };

    // Dark blue through violet and orange to pale yellow, for -100 to 0 dB.
    juce::Colour heat (float level)
    {
        const float x = juce::jlimit (0.0f, 1.0f, (level + 100.0f) / 100.0f);
        const juce::Colour stops[] { juce::Colour (0xff0b0d1a), juce::Colour (0xff2d1b69), juce::Colour (0xff8f2a84),
                                     juce::Colour (0xffe0524a), juce::Colour (0xfffca636), juce::Colour (0xfffcf6b4) };
        const float position = x * 5.0f;
        const int index = std::min (4, static_cast<int> (position));
        return stops[index].interpolatedWith (stops[index + 1], position - static_cast<float> (index));
    }

    double seconds (const Audio& audio) { return audio.samples.getNumSamples() / audio.rate; }

    float xOfTime (juce::Rectangle<float> area, double t, double total) { return area.getX() + area.getWidth() * static_cast<float> (t / total); }

    // Text beside x: starting at it, ending at it or centred on it.
    void label (juce::Graphics& g, const juce::String& s, float x, float y, juce::Justification justification = juce::Justification::centredLeft,
                juce::Colour colour = dimText)
    {
        constexpr float boxWidth = 300.0f;
        const float left = justification == juce::Justification::centredLeft    ? x
                           : justification == juce::Justification::centredRight ? x - boxWidth
                                                                                : x - boxWidth / 2.0f;
        g.setColour (colour);
        g.drawText (s, juce::Rectangle<float> (left, y - 9.0f, boxWidth, 18.0f), justification);
    }

    void panelHeading (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& heading)
    {
        g.setColour (panel);
        g.fillRect (area);
        g.setColour (text);
        g.setFont (15.0f);
        g.drawText (heading, area.translated (0.0f, -22.0f).withHeight (20.0f), juce::Justification::centredLeft);
        g.setFont (13.0f);
    }

    double niceStep (double span, int wanted)
    {
        const double raw = span / wanted;
        const double power = std::pow (10.0, std::floor (std::log10 (raw)));
        for (double factor : { 1.0, 2.0, 5.0, 10.0 })
            if (raw <= factor * power)
                return factor * power;
        return 10.0 * power;
    }

    void timeAxis (juce::Graphics& g, juce::Rectangle<float> area, double total)
    {
        const double step = niceStep (total, 10);
        for (double t = 0.0; t <= total + 1e-9; t += step)
        {
            const float x = xOfTime (area, t, total);
            g.setColour (juce::Colours::white.withAlpha (0.1f));
            g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getBottom());
            label (g, juce::String (t, step < 1.0 ? 1 : 0) + " s", x, area.getBottom() + 10.0f, juce::Justification::centred);
        }
    }

    void markTailStart (juce::Graphics& g, juce::Rectangle<float> area, const ReportContent& content)
    {
        if (content.impulseResponse || content.inputLength >= content.audio.samples.getNumSamples())
            return;
        const float x = xOfTime (area, content.inputLength / content.audio.rate, seconds (content.audio));
        g.setColour (tailMarker.withAlpha (0.8f));
        const float dashes[] { 6.0f, 4.0f };
        g.drawDashedLine ({ x, area.getY(), x, area.getBottom() }, dashes, 2, 1.5f);
        label (g, "input ends", x + 5.0f, area.getY() + 10.0f, juce::Justification::centredLeft, tailMarker);
    }

    // Peak per pixel column, in dB from -90 to 0 for an impulse response, linear otherwise.
    void paintWaveform (juce::Graphics& g, juce::Rectangle<float> area, const ReportContent& content)
    {
        const auto& samples = content.audio.samples;
        const int channels = samples.getNumChannels();
        const float laneHeight = area.getHeight() / static_cast<float> (channels);
        const int columns = static_cast<int> (area.getWidth());
        for (int c = 0; c < channels; ++c)
        {
            const auto lane = area.withHeight (laneHeight).translated (0.0f, laneHeight * static_cast<float> (c)).reduced (0.0f, 4.0f);
            label (g, channels == 1 ? "mono" : (c == 0 ? "L" : "R"), lane.getX() - 30.0f, lane.getCentreY());
            for (int x = 0; x < columns; ++x)
            {
                const int start = static_cast<int> (static_cast<juce::int64> (x) * samples.getNumSamples() / columns);
                const int end = std::max (start + 1, static_cast<int> (static_cast<juce::int64> (x + 1) * samples.getNumSamples() / columns));
                const auto range = samples.findMinMax (c, start, std::min (end, samples.getNumSamples()) - start);
                g.setColour (waveColour.withAlpha (0.9f));
                if (content.impulseResponse)
                {
                    const float level = static_cast<float> (decibels (std::max (-range.getStart(), range.getEnd())));
                    const float height = lane.getHeight() * juce::jlimit (0.0f, 1.0f, (level + 90.0f) / 90.0f);
                    g.fillRect (lane.getX() + static_cast<float> (x), lane.getBottom() - height, 1.0f, height);
                }
                else
                {
                    const float top = lane.getCentreY() - range.getEnd() * lane.getHeight() * 0.5f;
                    const float bottom = lane.getCentreY() - range.getStart() * lane.getHeight() * 0.5f;
                    g.fillRect (lane.getX() + static_cast<float> (x), std::max (lane.getY(), top), 1.0f, std::max (1.0f, std::min (lane.getBottom(), bottom) - top));
                }
            }
            g.setColour (grid);
            g.drawHorizontalLine (juce::roundToInt (content.impulseResponse ? lane.getY() : lane.getCentreY()), lane.getX(), lane.getRight());
        }
        label (g, content.impulseResponse ? "0 dB" : "+1", area.getX() - 6.0f, area.getY() + 8.0f, juce::Justification::centredRight);
        label (g, content.impulseResponse ? "-90 dB" : "-1", area.getX() - 6.0f, area.getBottom() - 8.0f, juce::Justification::centredRight);
    }

    // The peak of each pixel column in dBFS from -90 (bottom) to 0 (top), so a tail stays
    // visible long after the linear waveform has gone flat.
    void paintLevelTrace (juce::Graphics& g, juce::Rectangle<float> area, const juce::AudioBuffer<float>& samples)
    {
        const int columns = static_cast<int> (area.getWidth());
        juce::Path trace;
        for (int x = 0; x < columns; ++x)
        {
            const int start = static_cast<int> (static_cast<juce::int64> (x) * samples.getNumSamples() / columns);
            const int end = std::max (start + 1, static_cast<int> (static_cast<juce::int64> (x + 1) * samples.getNumSamples() / columns));
            float peak = 0.0f;
            for (int c = 0; c < samples.getNumChannels(); ++c)
                peak = std::max (peak, samples.getMagnitude (c, start, std::min (end, samples.getNumSamples()) - start));
            const float y = area.getBottom() - area.getHeight() * juce::jlimit (0.0f, 1.0f, (static_cast<float> (decibels (peak)) + 90.0f) / 90.0f);
            x == 0 ? trace.startNewSubPath (area.getX(), y) : trace.lineTo (area.getX() + static_cast<float> (x), y);
        }
        g.setColour (tailMarker.withAlpha (0.85f));
        g.strokePath (trace, juce::PathStrokeType (1.2f));
        for (int db : { 0, -30, -60, -90 })
            label (g, juce::String (db) + " dB", area.getRight() + 4.0f, area.getBottom() - area.getHeight() * static_cast<float> (db + 90) / 90.0f,
                   juce::Justification::centredLeft, tailMarker);
    }

    float yOfFrequency (juce::Rectangle<float> area, double hertz, double top)
    {
        const double lowest = 30.0;
        return area.getBottom() - area.getHeight() * static_cast<float> (std::log (hertz / lowest) / std::log (top / lowest));
    }

    void paintSpectrogram (juce::Graphics& g, juce::Rectangle<float> area, const Audio& audio)
    {
        const int columns = static_cast<int> (area.getWidth());
        const int rows = static_cast<int> (area.getHeight());
        const auto analysis = spectrogram (audio.samples, audio.rate, columns);
        const double nyquist = audio.rate / 2.0;
        const double top = std::min (nyquist, 20000.0);
        float loudest = -200.0f;
        for (const auto& column : analysis.columns)
            loudest = std::max (loudest, *std::max_element (column.begin(), column.end()));

        juce::Image picture (juce::Image::RGB, columns, rows, false);
        for (int row = 0; row < rows; ++row)
        {
            const double hertz = 30.0 * std::pow (top / 30.0, 1.0 - (row + 0.5) / rows);
            const auto bin = static_cast<size_t> (juce::jlimit (0, analysis.fftSize / 2, juce::roundToInt (hertz / nyquist * analysis.fftSize / 2)));
            for (int column = 0; column < columns; ++column)
                picture.setPixelAt (column, row, heat (analysis.columns[static_cast<size_t> (column)][bin] - loudest));
        }
        g.drawImageAt (picture, static_cast<int> (area.getX()), static_cast<int> (area.getY()));

        for (double hertz : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
            if (hertz <= top)
            {
                const float y = yOfFrequency (area, hertz, top);
                g.setColour (juce::Colours::white.withAlpha (0.12f));
                g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());
                label (g, hertz >= 1000.0 ? juce::String (hertz / 1000.0) + "k" : juce::String (hertz), area.getX() - 6.0f, y,
                       juce::Justification::centredRight);
            }
    }

    juce::String bandName (double centre) { return centre >= 1000.0 ? juce::String (centre / 1000.0) + " kHz" : juce::String (centre) + " Hz"; }

    void paintDecayCurves (juce::Graphics& g, juce::Rectangle<float> area, const Audio& audio)
    {
        const auto bands = decayPerOctave (audio.samples, audio.rate);
        const double total = seconds (audio);
        constexpr float floorDb = -70.0f;
        for (float db = 0.0f; db >= floorDb; db -= 10.0f)
        {
            const float y = area.getY() + area.getHeight() * db / floorDb;
            g.setColour (grid);
            g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());
            label (g, juce::String (juce::roundToInt (db)) + " dB", area.getX() - 6.0f, y, juce::Justification::centredRight);
        }

        const int step = std::max (1, static_cast<int> (audio.samples.getNumSamples() / area.getWidth()));
        for (size_t b = 0; b < bands.size(); ++b)
        {
            juce::Path curve;
            for (size_t i = 0; i < bands[b].curve.size(); i += static_cast<size_t> (step))
            {
                const float x = xOfTime (area, static_cast<double> (i) / audio.rate, total);
                const float y = area.getY() + area.getHeight() * juce::jmin (1.0f, static_cast<float> (bands[b].curve[i]) / floorDb);
                i == 0 ? curve.startNewSubPath (x, y) : curve.lineTo (x, y);
            }
            g.setColour (bandColours[b % std::size (bandColours)]);
            g.strokePath (curve, juce::PathStrokeType (1.8f));

            const auto t30 = bands[b].t30 ? juce::String (*bands[b].t30, 2) + " s" : juce::String ("--");
            const float rowY = area.getY() + 18.0f + 22.0f * static_cast<float> (b);
            g.fillRect (area.getRight() - 190.0f, rowY - 2.0f, 18.0f, 4.0f);
            label (g, bandName (bands[b].centre), area.getRight() - 164.0f, rowY, juce::Justification::centredLeft, text);
            label (g, "T30 " + t30, area.getRight() - 94.0f, rowY, juce::Justification::centredLeft, text);
        }
    }
} // namespace

juce::Image paintReport (const ReportContent& content)
{
    const int height = content.impulseResponse ? 1180 : 820;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (text);
    g.setFont (22.0f);
    g.drawText (content.title, margin, 14, width - 2 * margin, 28, juce::Justification::centredLeft);
    g.setColour (dimText);
    g.setFont (14.0f);
    g.drawText (content.subtitle, margin, 44, width - 2 * margin, 20, juce::Justification::centredLeft);

    const double total = std::max (seconds (content.audio), 1.0e-3);
    const float panelWidth = static_cast<float> (width - margin - 60);
    juce::Rectangle<float> waveform (margin, 100.0f, panelWidth, 220.0f);
    panelHeading (g, waveform, content.impulseResponse ? "Level (peak, dBFS)" : "Waveform, and its peak level in dBFS (right scale)");
    paintWaveform (g, waveform, content);
    if (! content.impulseResponse)
        paintLevelTrace (g, waveform, content.audio.samples);
    timeAxis (g, waveform, total);
    markTailStart (g, waveform, content);

    juce::Rectangle<float> spectrum (margin, 370.0f, panelWidth, 400.0f);
    panelHeading (g, spectrum, "Spectrogram (channels summed, 100 dB below the loudest)");
    paintSpectrogram (g, spectrum, content.audio);
    timeAxis (g, spectrum, total);
    markTailStart (g, spectrum, content);

    if (content.impulseResponse)
    {
        juce::Rectangle<float> decay (margin, 820.0f, panelWidth, 320.0f);
        panelHeading (g, decay, "Energy decay per octave band (Schroeder), T30 fitted from -5 to -35 dB");
        paintDecayCurves (g, decay, content.audio);
        timeAxis (g, decay, total);
    }
    return image;
}

void writeReport (const ReportContent& content, const juce::File& file)
{
    PendingFile pending (file);
    {
        juce::FileOutputStream stream (pending.file());
        stream.setPosition (0);
        stream.truncate();
        juce::PNGImageFormat png;
        if (! stream.openedOk() || ! png.writeImageToStream (paintReport (content), stream))
            throw RenderError (Failure::output, ("cannot write " + file.getFullPathName()).toStdString());
    }
    pending.commit();
}
} // namespace render

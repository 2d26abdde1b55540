#pragma once

#include "render/AudioFiles.h"

#include <juce_graphics/juce_graphics.h>

namespace render
{
struct ReportContent
{
    juce::String title;    // what was rendered
    juce::String subtitle; // settings, rate, levels
    const Audio& audio;
    int inputLength = 0;   // where the tail starts
    bool impulseResponse = false;
};

// Waveform and spectrogram of the output; for an impulse response also the energy decay per
// octave band with each band's T30.
juce::Image paintReport (const ReportContent& content);

// Through a temporary file; throws RenderError (output).
void writeReport (const ReportContent& content, const juce::File& file);
} // namespace render

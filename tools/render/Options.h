#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace render
{
struct Options
{
    juce::File input, output;
    juce::File plugin; // empty: the Velmora just built, else the one in ~/.vst3

    juce::String preset;
    juce::File presetFile;
    std::vector<std::pair<juce::String, juce::String>> sets; // identifier, value as typed
    juce::File state, saveState;
    double tempo = 120.0;
    int blockSize = 512;

    bool stereoOut = false;
    bool keepLatency = false;
    bool floatOutput = false;
    bool quiet = false;
    std::optional<double> tailSeconds; // empty: until the output stays quiet

    bool impulse = false;
    double impulseRate = 48000.0;
    std::optional<double> impulseLength; // empty: until the output stays quiet

    juce::File report;
    bool listPresets = false;
    bool listParams = false;
    juce::File demoFolder;
    bool help = false;

    // --batch: every input file, and the audio files in every input folder, rendered with the
    // same settings into a folder, several at a time.
    bool batch = false;
    juce::File outDir;
    int jobs = 0; // 0: one per core
    juce::StringArray batchInputs;
    juce::StringArray renderArguments; // the options as typed that each render of the batch takes
};

// Throws RenderError (usage) for an unknown option, a missing or bad value, or missing files.
Options parseOptions (const juce::StringArray& arguments);

const char* usageText();
} // namespace render

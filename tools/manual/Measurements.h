#pragma once

#include "render/AudioFiles.h"

#include <functional>
#include <optional>
#include <vector>

namespace manual
{
// Everything is measured on the wet signal alone (WET ONLY on) and without the converter's hiss
// (NOISE off), which never decays, from the impulse response of the built plug-in at 48 kHz, in
// the 500 Hz octave band.
inline constexpr double measuringRate = 48000.0;

struct DecayStep
{
    int step;
    juce::String label; // as the DECAY lever shows it
    std::optional<double> t30;
};

// The Reverb program at every DECAY step, the other levers at their defaults.
std::vector<DecayStep> measureDecaySteps (const juce::File& bundle);

struct PresetRow
{
    int index;
    juce::String category, name;
    juce::String programs; // "Reverb", or both machines' with DUAL: "Echo → Reverb", "Reverb + Chorus"
    std::optional<double> t30;
};

// Every factory preset in menu order. The impulse responses of the presets in `keep` are handed
// to `kept`.
std::vector<PresetRow> measurePresets (const juce::File& bundle, const juce::StringArray& keep = {},
                                       const std::function<void (const PresetRow&, const render::Audio&)>& kept = {});

struct Latency
{
    double rate;
    int samples;
};

// What the plug-in reports to a host at the usual rates.
std::vector<Latency> measureLatencies (const juce::File& bundle);
} // namespace manual

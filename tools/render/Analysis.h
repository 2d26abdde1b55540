#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>
#include <vector>

namespace render
{
inline constexpr std::array<double, 8> octaveBands { 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };

double peakLevel (const juce::AudioBuffer<float>& audio);

// The channels' energy summed, filtered to the octave band around the centre frequency.
std::vector<double> bandEnergy (const juce::AudioBuffer<float>& audio, double rate, double centre);

// Schroeder's backward integral of the energy, in dB below its start.
std::vector<double> energyDecayCurve (const std::vector<double>& energy);

// Sixty dB over the slope fitted to the decay curve from -5 to -35 dB; nothing when the curve
// does not reach -35 dB.
std::optional<double> t30Seconds (const std::vector<double>& decayCurve, double rate);

struct BandDecay
{
    double centre;
    std::vector<double> curve; // dB
    std::optional<double> t30;
};

std::vector<BandDecay> decayPerOctave (const juce::AudioBuffer<float>& impulseResponse, double rate);

// Level in dB of the channels' sum: columns in time, rows from 0 Hz up to half the rate.
struct Spectrogram
{
    std::vector<std::vector<float>> columns;
    int fftSize = 0;
};

Spectrogram spectrogram (const juce::AudioBuffer<float>& audio, double rate, int columns);
} // namespace render

/*
 * Measures how a recorded sound dies away and how its level spreads over time and frequency. For
 * decay, decayPerOctave filters the sound into octaves, sums the remaining energy backwards into a
 * curve in decibels and fits a line to part of it. For the spectrogram, overlapping or spaced
 * frames are windowed, transformed and turned into decibels. The functions keep no state between
 * calls, and the filters' memory lasts for one channel of one band.
 */
#include "render/Analysis.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace render
{
namespace
{
    struct BandPass
    {
        // The centre must lie between zero and half the rate, as the formula divides by sin (w0).
        // Gain at the centre is 1.
        BandPass (double centre, double rate)
        {
            const double w0 = 2.0 * std::numbers::pi * centre / rate;
            // The factor log (2) / 2 sets a width of one octave.
            const double alpha = std::sin (w0) * std::sinh (std::log (2.0) / 2.0 * w0 / std::sin (w0));
            const double a0 = 1.0 + alpha;
            b0 = alpha / a0;
            a1 = -2.0 * std::cos (w0) / a0;
            a2 = (1.0 - alpha) / a0;
        }

        double process (double x)
        {
            // There is no x1 term because its coefficient is zero in this filter. The output is
            // computed before the history moves on.
            const double y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }

        double b0, a1, a2;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    // Works in place, without scaling, and needs a power-of-two size.
    void fft (std::vector<std::complex<double>>& data)
    {
        const size_t n = data.size();
        // Puts the values in bit-reversed order: with 8 values, 1 swaps with 4 and 3 with 6. The
        // test i < j stops a pair from being swapped back.
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (data[i], data[j]);
        }
        for (size_t length = 2; length <= n; length <<= 1)
        {
            const auto step = std::polar (1.0, -2.0 * std::numbers::pi / static_cast<double> (length));
            for (size_t start = 0; start < n; start += length)
            {
                std::complex<double> w (1.0, 0.0);
                for (size_t k = 0; k < length / 2; ++k, w *= step)
                {
                    const auto even = data[start + k];
                    const auto odd = data[start + k + length / 2] * w;
                    data[start + k] = even + odd;
                    data[start + k + length / 2] = even - odd;
                }
            }
        }
    }

    float channelSum (const juce::AudioBuffer<float>& audio, int i)
    {
        float sum = 0.0f;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            sum += audio.getSample (c, i);
        // The result is the mean of the channels, so opposite signals cancel.
        return sum / static_cast<float> (audio.getNumChannels());
    }

    std::vector<float> spectrumAt (const juce::AudioBuffer<float>& audio, int centre, int fftSize)
    {
        std::vector<std::complex<double>> frame (static_cast<size_t> (fftSize));
        double windowSum = 0.0;
        for (int k = 0; k < fftSize; ++k)
        {
            const int i = centre - fftSize / 2 + k;
            const double window = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * k / fftSize);
            windowSum += window;
            // Frames may hang over either end of the sound; the part outside counts as silence.
            if (i >= 0 && i < audio.getNumSamples())
                frame[static_cast<size_t> (k)] = window * channelSum (audio, i);
        }
        fft (frame);

        std::vector<float> levels (static_cast<size_t> (fftSize / 2 + 1));
        for (size_t bin = 0; bin < levels.size(); ++bin)
        {
            // Half of a sine's strength sits in the mirrored bins, hence the 2. A full-scale sine
            // centred on a bin reads 0 dB.
            const double amplitude = 2.0 * std::abs (frame[bin]) / windowSum;
            // The small offset avoids the logarithm of zero and puts silence at -180 dB.
            levels[bin] = static_cast<float> (20.0 * std::log10 (amplitude + 1.0e-9));
        }
        return levels;
    }
} // namespace

double peakLevel (const juce::AudioBuffer<float>& audio)
{
    double peak = 0.0;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        peak = std::max (peak, static_cast<double> (audio.getMagnitude (c, 0, audio.getNumSamples())));
    return peak;
}

std::vector<double> bandEnergy (const juce::AudioBuffer<float>& audio, double rate, double centre)
{
    std::vector<double> energy (static_cast<size_t> (audio.getNumSamples()), 0.0);
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        // Fresh filters stop one channel ringing into the next, and two in series cut neighbouring
        // bands more steeply.
        BandPass first (centre, rate), second (centre, rate);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const double y = second.process (first.process (audio.getSample (c, i)));
            // Squares are added across channels, so opposite signals do not cancel here.
            energy[static_cast<size_t> (i)] += y * y;
        }
    }
    return energy;
}

std::vector<double> energyDecayCurve (const std::vector<double>& energy)
{
    std::vector<double> curve (energy.size());
    double remaining = 0.0;
    // Summing from the end gives the energy still to come: {3, 1} becomes {4, 1}, or 0 and about
    // -6 dB.
    for (size_t i = energy.size(); i-- > 0;)
        curve[i] = remaining += energy[i];
    const double total = std::max (remaining, 1.0e-30);
    for (auto& value : curve)
        value = 10.0 * std::log10 (std::max (value / total, 1.0e-30));
    return curve;
}

std::optional<double> t30Seconds (const std::vector<double>& curve, double rate)
{
    double n = 0.0, sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    bool reachedEnd = false;
    for (size_t i = 0; i < curve.size(); ++i)
    {
        if (curve[i] > -5.0)
            continue;
        // Stopping at the first value below -35 relies on a curve that does not rise.
        if (curve[i] < -35.0)
        {
            reachedEnd = true;
            break;
        }
        const double t = static_cast<double> (i) / rate;
        n += 1.0;
        sumT += t;
        sumL += curve[i];
        sumTT += t * t;
        sumTL += t * curve[i];
    }
    const double denominator = n * sumTT - sumT * sumT;
    // No time is given if the curve does not pass -35 dB or has too few points to fit.
    if (! reachedEnd || n < 2.0 || denominator <= 0.0)
        return std::nullopt;
    const double slope = (n * sumTL - sumT * sumL) / denominator;
    if (slope >= 0.0)
        return std::nullopt;
    // The slope is in decibels per second, so -30 gives 2 seconds for a fall of 60.
    return -60.0 / slope;
}

std::vector<BandDecay> decayPerOctave (const juce::AudioBuffer<float>& impulseResponse, double rate)
{
    std::vector<BandDecay> bands;
    for (auto centre : octaveBands)
    {
        // Skips octaves whose upper edge comes too near half the rate: at 48000 the limit is
        // 21600, so a centre of 8000 stays and 16000 goes.
        if (centre * std::sqrt (2.0) >= rate * 0.45)
            continue;
        auto curve = energyDecayCurve (bandEnergy (impulseResponse, rate, centre));
        // The time has to be read before the curve is moved into the result.
        const auto t30 = t30Seconds (curve, rate);
        bands.push_back ({ centre, std::move (curve), t30 });
    }
    return bands;
}

Spectrogram spectrogram (const juce::AudioBuffer<float>& audio, double rate, int columns)
{
    Spectrogram result;
    // Frames last at least about 40 ms, rounded up to the power of two fft needs: 1920 becomes
    // 2048 at 48000.
    result.fftSize = juce::nextPowerOfTwo (static_cast<int> (rate * 0.04));
    const int length = std::max (1, audio.getNumSamples());
    for (int column = 0; column < columns; ++column)
    {
        // Frames sit mid-column: 4 columns over 1000 samples centre on 125, 375, 625 and 875.
        const int centre = static_cast<int> ((column + 0.5) * length / columns);
        result.columns.push_back (spectrumAt (audio, centre, result.fftSize));
    }
    return result;
}
} // namespace render

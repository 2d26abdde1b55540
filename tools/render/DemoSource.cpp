/*
 * Builds a short stereo phrase by mixing mono sounds into one buffer that starts silent. Each
 * generator returns its samples at the given rate, and addMono pans them and adds them from a
 * start sample that at() works out from seconds. The snare, hat and pluck draw from one random
 * sequence, so adding, removing or moving a call changes the noise in the calls after it.
 */
#include "render/DemoSource.h"

#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

namespace render
{
namespace
{
    constexpr double twoPi = 2.0 * std::numbers::pi;
    constexpr double beat = 0.5; // 120 BPM

    // Adds to what is already there, so overlapping sounds mix. A sound that runs past the end of
    // the buffer is cut off. The buffer needs two channels, and start must not be negative.
    void addMono (juce::AudioBuffer<float>& audio, int start, const std::vector<float>& sound, float pan)
    {
        // Pan 0 gives an angle of pi/4 and about 0.707 on both sides; pan -1 gives 1 on the left
        // and 0 on the right. The squares of the two gains add up to 1.
        const float angle = (pan + 1.0f) * std::numbers::pi_v<float> / 4.0f; // equal power, pan -1 to 1
        const float left = std::cos (angle), right = std::sin (angle);
        for (size_t i = 0; i < sound.size() && start + static_cast<int> (i) < audio.getNumSamples(); ++i)
        {
            audio.addSample (0, start + static_cast<int> (i), sound[i] * left);
            audio.addSample (1, start + static_cast<int> (i), sound[i] * right);
        }
    }

    // A sine that falls from 110 to 45 Hz under a fast decay.
    std::vector<float> kick (double rate)
    {
        std::vector<float> sound (static_cast<size_t> (0.45 * rate));
        double phase = 0.0;
        for (size_t i = 0; i < sound.size(); ++i)
        {
            const double t = static_cast<double> (i) / rate;
            // The pitch changes with time, so the phase is summed sample by sample. The frequency
            // is 110 Hz at the start and about 48.2 Hz after 0.1 s.
            phase += twoPi * (45.0 + 65.0 * std::exp (-t * 30.0)) / rate;
            sound[i] = static_cast<float> (0.9 * std::sin (phase) * std::exp (-t * 9.0));
        }
        return sound;
    }

    // Noise and a 190 Hz body.
    std::vector<float> snare (double rate, std::mt19937& random)
    {
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> sound (static_cast<size_t> (0.3 * rate));
        for (size_t i = 0; i < sound.size(); ++i)
        {
            const double t = static_cast<double> (i) / rate;
            const double body = 0.5 * std::sin (twoPi * 190.0 * t) * std::exp (-t * 25.0);
            sound[i] = static_cast<float> (body + 0.45 * noise (random) * std::exp (-t * 14.0));
        }
        return sound;
    }

    // Differenced noise (bright) with a very short decay.
    std::vector<float> hat (double rate, std::mt19937& random)
    {
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> sound (static_cast<size_t> (0.08 * rate));
        float previous = 0.0f;
        for (size_t i = 0; i < sound.size(); ++i)
        {
            const float white = noise (random);
            // The difference of two values within -1 to 1 can reach 2 either way, so the factor
            // 0.25 keeps the result within 0.5.
            sound[i] = 0.25f * (white - previous) * static_cast<float> (std::exp (-static_cast<double> (i) / rate * 45.0));
            previous = white;
        }
        return sound;
    }

    // A plucked string: a noise burst circulating in a damped delay line.
    std::vector<float> pluck (double rate, double hertz, double seconds, std::mt19937& random)
    {
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        // The line holds about one period, cut to whole samples: 48000 / 220 gives 218. The
        // minimum of two gives each sample a separate neighbour to be averaged with.
        std::vector<float> line (static_cast<size_t> (std::max (2.0, rate / hertz)));
        for (auto& sample : line)
            sample = noise (random);
        const float mean = std::accumulate (line.begin(), line.end(), 0.0f) / static_cast<float> (line.size());
        for (auto& sample : line)
            sample -= mean; // a DC offset would circulate for seconds
        std::vector<float> sound (static_cast<size_t> (seconds * rate));
        for (size_t i = 0; i < sound.size(); ++i)
        {
            const size_t here = i % line.size(), next = (i + 1) % line.size();
            sound[i] = line[here];
            // Averaging two neighbours dulls the high partials faster than the low ones, and 0.996
            // makes the whole string die away. The old value has already been copied to the
            // output.
            line[here] = 0.996f * 0.5f * (line[here] + line[next]);
        }
        // The string may still ring when the sound ends, so the last 20 ms fall to zero to avoid a
        // click. Index 0 is the very last sample.
        const size_t fade = std::min (sound.size(), static_cast<size_t> (0.02 * rate));
        for (size_t i = 0; i < fade; ++i)
            sound[sound.size() - 1 - i] *= static_cast<float> (i) / static_cast<float> (fade);
        return sound;
    }

    int at (double seconds, double rate) { return static_cast<int> (seconds * rate); }
} // namespace

Audio makeDemoSource (double rate)
{
    Audio audio;
    audio.rate = rate;
    // The last note starts at 3.75 s and lasts 1.6 s, so it ends at 5.35 s and fits.
    audio.samples.setSize (2, at (5.6, rate));
    // addMono only adds, so the samples must start at zero.
    audio.samples.clear();
    std::mt19937 random (9);

    const auto kickSound = kick (rate);
    for (double t : { 0.0, 2.0 * beat, 2.5 * beat })
        addMono (audio.samples, at (t, rate), kickSound, 0.0f);
    for (double t : { beat, 3.0 * beat })
        addMono (audio.samples, at (t, rate), snare (rate, random), 0.1f);
    for (int eighth = 0; eighth < 8; ++eighth)
        addMono (audio.samples, at (eighth * beat / 2.0, rate), hat (rate, random), 0.4f);

    // A minor arpeggio, then its root held.
    const double phrase[][2] { { 220.0, 0.25 }, { 261.63, 0.25 }, { 329.63, 0.25 }, { 392.0, 0.25 },
                               { 329.63, 0.25 }, { 261.63, 0.25 }, { 220.0, 1.0 } };
    double t = 4.0 * beat + 0.25;
    float pan = -0.5f;
    for (const auto& [hertz, length] : phrase)
    {
        // Each note sounds 0.6 s longer than its step, so it rings into the next one.
        addMono (audio.samples, at (t, rate), pluck (rate, hertz, length + 0.6, random), pan);
        t += length;
        pan = -pan;
    }
    return audio;
}
} // namespace render

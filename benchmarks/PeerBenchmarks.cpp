// Velmora against the reverbs a user would pick instead: the built Velmora.vst3 and the peers'
// Debian plug-ins, each loaded through the framework's VST3 and LV2 hosting as a DAW loads them,
// default settings, stereo, 512-sample blocks of noise. At each rate every plug-in is warmed up,
// then all are timed in turns, round after round; each one's figure is its fastest round.
//
//   peer_benchmarks [--rounds N] [--seconds S] [--vst3 PATH/Velmora.vst3]
//
// Prints times real time (audio seconds per second of the processing thread's CPU time) and the
// ratio of Velmora's figure to each peer's.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
struct Candidate
{
    std::string name;
    std::string format; // "VST3" or "LV2"
    std::string identifier; // the bundle's path for a VST3, the URI for an LV2
    std::string package; // where a missing one comes from
};

struct Options
{
    int rounds = 7;
    double seconds = 3.0; // audio timed per plug-in and round
    double warmSeconds = 3.0;
    std::string vst3 = VELMORA_VST3_BUNDLE;
};

constexpr int blockSize = 512;
constexpr double rates[] { 44100.0, 48000.0, 96000.0 };

std::vector<Candidate> candidates (const Options& options)
{
    return {
        { "Velmora", "VST3", juce::File (options.vst3).getLinkedTarget().getFullPathName().toStdString(), "this build" },
        { "Dragonfly Plate", "LV2", "urn:dragonfly:plate", "dragonfly-reverb-lv2" },
        { "Calf Reverb", "LV2", "http://calf.sourceforge.net/plugins/Reverb", "calf-plugins" },
        { "Dragonfly Hall", "LV2", "https://github.com/michaelwillis/dragonfly-reverb", "dragonfly-reverb-lv2" },
    };
}

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

// One plug-in prepared at a rate, stereo in and out, fed the same noise block after block.
class Contestant
{
public:
    Contestant (std::unique_ptr<juce::AudioPluginInstance> loaded, double sampleRate, const juce::AudioBuffer<float>& noiseBlock)
        : plugin (std::move (loaded)), rate (sampleRate), noise (noiseBlock)
    {
        juce::AudioProcessor::BusesLayout stereo;
        stereo.inputBuses.add (juce::AudioChannelSet::stereo());
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        plugin->setBusesLayout (stereo);
        plugin->setRateAndBufferSizeDetails (rate, blockSize);
        plugin->prepareToPlay (rate, blockSize);
        buffer.setSize (std::max ({ 2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels() }), blockSize);
    }

    ~Contestant() { plugin->releaseResources(); }

    bool isStereo() const
    {
        return plugin->getTotalNumInputChannels() == 2 && plugin->getTotalNumOutputChannels() == 2;
    }

    void run (double seconds)
    {
        for (int block = 0; block < blocksIn (seconds); ++block)
            processOneBlock();
    }

    // Times real time over this many seconds of audio.
    double timedRun (double seconds)
    {
        const auto start = threadSeconds();
        run (seconds);
        const auto spent = threadSeconds() - start;
        return blocksIn (seconds) * blockSize / rate / spent;
    }

private:
    int blocksIn (double seconds) const { return static_cast<int> (seconds * rate / blockSize); }

    void processOneBlock()
    {
        buffer.clear();
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise, c, 0, blockSize);
        plugin->processBlock (buffer, midi);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    const double rate;
    const juce::AudioBuffer<float>& noise;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

class Hosting
{
public:
    Hosting()
    {
        formats.addFormat (new juce::VST3PluginFormat());
        formats.addFormat (new juce::LV2PluginFormat());
    }

    std::unique_ptr<juce::AudioPluginInstance> load (const Candidate& candidate, double rate)
    {
        for (auto* format : formats.getFormats())
        {
            if (format->getName() != juce::String (candidate.format))
                continue;
            juce::OwnedArray<juce::PluginDescription> types;
            format->findAllTypesForFile (types, candidate.identifier);
            if (types.isEmpty())
                return nullptr;
            juce::String error;
            return format->createInstanceFromDescription (*types[0], rate, blockSize, error);
        }
        return nullptr;
    }

private:
    juce::AudioPluginFormatManager formats;
};

juce::AudioBuffer<float> noiseBlock()
{
    juce::AudioBuffer<float> noise (2, blockSize);
    std::mt19937 random (5);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            noise.setSample (c, i, uniform (random));
    return noise;
}

// Every present, stereo candidate at one rate, warmed up and timed in turns: the fastest round of each.
std::map<std::string, double> measureRate (Hosting& hosting, const std::vector<Candidate>& present, double rate, const Options& options)
{
    const auto noise = noiseBlock();
    std::vector<std::pair<std::string, std::unique_ptr<Contestant>>> contestants;
    for (const auto& candidate : present)
    {
        auto contestant = std::make_unique<Contestant> (hosting.load (candidate, rate), rate, noise);
        if (! contestant->isStereo())
        {
            std::cerr << candidate.name << " does not take a stereo layout at " << rate << " Hz; skipped\n";
            continue;
        }
        contestants.emplace_back (candidate.name, std::move (contestant));
    }
    // The message thread gets its turn, so that a plug-in's announcements after prepare reach the host.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    std::map<std::string, double> fastest;
    for (auto& [name, contestant] : contestants)
        contestant->run (options.warmSeconds);
    for (int round = 0; round < options.rounds; ++round)
        for (auto& [name, contestant] : contestants)
            fastest[name] = std::max (fastest[name], contestant->timedRun (options.seconds));
    return fastest;
}

std::string times (double value)
{
    return std::to_string (juce::roundToInt (value)) + "×";
}

void printTable (const std::vector<Candidate>& present, const std::map<double, std::map<std::string, double>>& results)
{
    std::cout << "| times real time |";
    for (const auto rate : rates)
        std::cout << " " << juce::String (rate / 1000.0, rate == 44100.0 ? 1 : 0) << " kHz |";
    std::cout << "\n|---|---|---|---|\n";
    for (const auto& candidate : present)
    {
        std::cout << "| " << candidate.name << " |";
        for (const auto rate : rates)
        {
            const auto& atRate = results.at (rate);
            const auto found = atRate.find (candidate.name);
            if (found == atRate.end())
            {
                std::cout << " – |";
                continue;
            }
            std::cout << " " << times (found->second);
            if (candidate.name != "Velmora" && atRate.count ("Velmora") != 0)
                std::cout << " (Velmora " << juce::String (atRate.at ("Velmora") / found->second, 2) << "×)";
            std::cout << " |";
        }
        std::cout << "\n";
    }
}

Options parse (int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--rounds")
            options.rounds = std::max (1, std::stoi (value));
        else if (name == "--seconds")
            options.seconds = std::stod (value);
        else if (name == "--vst3")
            options.vst3 = value;
        else
            std::cerr << "unknown option " << name << "\n";
    }
    return options;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    Hosting hosting;

    std::vector<Candidate> present;
    for (const auto& candidate : candidates (options))
    {
        if (hosting.load (candidate, 48000.0) == nullptr)
            std::cerr << candidate.name << " (" << candidate.format << ", " << candidate.identifier
                      << ") is not installed: skipped; it comes from " << candidate.package << "\n";
        else
            present.push_back (candidate);
    }

    std::map<double, std::map<std::string, double>> results;
    for (const auto rate : rates)
        results[rate] = measureRate (hosting, present, rate, options);

    printTable (present, results);
    return 0;
}

// Shows what a host sees of a VST3 plug-in: velmora-info [PATH/Velmora.vst3]

#include "render/PluginHost.h"
#include "render/RenderError.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
// Loads a fresh instance for each call, so no state carries over from one rate to the next. The
// latency is read only after prepareToPlay and a 50 ms run of the message loop, since an earlier
// read could miss the announced change. Must be called on the message thread.
int latencyAt (const juce::File& bundle, double rate)
{
    auto plugin = render::loadPlugin (bundle, rate, 512);
    plugin->prepareToPlay (rate, 512);
    // A VST3 plug-in announces its new latency through the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    const auto latency = plugin->getLatencySamples();
    plugin->releaseResources();
    return latency;
}
} // namespace

int main (int argc, char** argv)
{
    // Declared first so that JUCE's message manager outlives every plug-in instance below.
    juce::ScopedJuceInitialiser_GUI framework;

    const auto defaultBundle = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Velmora.vst3");
    // getChildFile returns an absolute argument as it is and resolves a relative one against the
    // working directory.
    const auto bundle = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) : defaultBundle;

    // exists() also accepts directories, which matters because a VST3 bundle is normally a folder.
    if (! bundle.exists())
    {
        std::cerr << "velmora-info: no such file: " << bundle.getFullPathName() << " (usage: velmora-info [PATH/Velmora.vst3])\n";
        return 1;
    }
    try
    {
        auto plugin = render::loadPlugin (bundle, 48000.0, 512);
        const auto description = plugin->getPluginDescription();
        std::cout << "Plug-in:    " << description.name << "\n"
                  << "Vendor:     " << description.manufacturerName << "\n"
                  << "Version:    " << description.version << "\n"
                  << "Categories: " << description.category << "\n"
                  << "Parameters: " << plugin->getParameters().size() << "\n"
                  << "Latency:   ";
        // Each rate loads the plug-in again. If one throws, the lines already written stay on
        // stdout and the exit code is 1.
        for (auto rate : { 44100.0, 48000.0, 96000.0 })
            std::cout << " " << latencyAt (bundle, rate) << " samples at " << rate / 1000.0 << " kHz" << (rate < 96000.0 ? "," : "\n");
        std::cout << "Bundle:     " << bundle.getFullPathName() << "\n";
        return 0;
    }
    catch (const render::RenderError& error)
    {
        std::cerr << "velmora-info: " << error.what() << "\n";
        return 1;
    }
}

// Shows what a host sees of a VST3 plug-in: velmora-info [PATH/Velmora.vst3]

#include "render/PluginHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>

namespace
{
std::unique_ptr<juce::AudioPluginInstance> load (juce::VST3PluginFormat& format, const juce::File& bundle, double rate)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, render::vst3ModuleToOpen (bundle));
    if (types.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*types[0], rate, 512, error);
}

int latencyAt (juce::VST3PluginFormat& format, const juce::File& bundle, double rate)
{
    auto plugin = load (format, bundle, rate);
    if (plugin == nullptr)
        return -1;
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
    juce::ScopedJuceInitialiser_GUI framework;

    const auto defaultBundle = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Velmora.vst3");
    const auto bundle = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]) : defaultBundle;

    juce::VST3PluginFormat format;
    auto plugin = load (format, bundle, 48000.0);
    if (plugin == nullptr)
    {
        std::cerr << "velmora-info: cannot load a VST3 plug-in from " << bundle.getFullPathName() << "\n";
        return 1;
    }

    const auto description = plugin->getPluginDescription();
    std::cout << "Plug-in:    " << description.name << "\n"
              << "Vendor:     " << description.manufacturerName << "\n"
              << "Version:    " << description.version << "\n"
              << "Categories: " << description.category << "\n"
              << "Parameters: " << plugin->getParameters().size() << "\n"
              << "Latency:   ";
    for (auto rate : { 44100.0, 48000.0, 96000.0 })
        std::cout << " " << latencyAt (format, bundle, rate) << " samples at " << rate / 1000.0 << " kHz" << (rate < 96000.0 ? "," : "\n");
    std::cout << "Bundle:     " << bundle.getFullPathName() << "\n";
    return 0;
}

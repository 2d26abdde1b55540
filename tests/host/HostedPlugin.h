#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace hosttest
{
// What the tests load: the build's plug-ins and presets, or those of an installed package when
// VELMORA_TEST_VST3, VELMORA_TEST_LV2 and VELMORA_TEST_VST3_PRESETS name them.
inline juce::File underTest (const char* variable, const char* built)
{
    const auto* named = std::getenv (variable);
    return juce::File (named != nullptr ? named : built).getLinkedTarget();
}

inline const juce::File vst3Bundle = underTest ("VELMORA_TEST_VST3", VELMORA_VST3_BUNDLE);
#if JUCE_PLUGINHOST_LV2
inline const juce::File lv2Bundle = underTest ("VELMORA_TEST_LV2", VELMORA_LV2_BUNDLE);
#endif
inline const juce::File vst3Presets = underTest ("VELMORA_TEST_VST3_PRESETS", VELMORA_VST3_PRESETS);

// Scans the file or identifier with the format and creates the first plug-in it holds.
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormat& format,
                                                              const juce::String& fileOrIdentifier,
                                                              double sampleRate = 48000.0,
                                                              int blockSize = 512)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, fileOrIdentifier);
    if (types.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
}

// The framework's VST3 hosting hands out its client extension only during a visit.
struct Vst3ClientAccess : juce::ExtensionsVisitor
{
    explicit Vst3ClientAccess (std::function<void (const VST3Client&)> use) : action (std::move (use)) {}
    void visitVST3Client (const VST3Client& client) override { action (client); }
    std::function<void (const VST3Client&)> action;
};

// The latency a VST3 plug-in gives when asked directly; its host learns of a change only when
// the plug-in's announcement comes through the message thread. Other formats announce nothing.
inline std::optional<int> latencyAVst3ReportsDirectly (juce::AudioPluginInstance& plugin)
{
    std::optional<int> latency;
    Vst3ClientAccess access ([&latency] (const auto& client) {
        Steinberg::Vst::IAudioProcessor* processor = nullptr;
        if (client.getIComponentPtr()->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != Steinberg::kResultOk)
            return;
        latency = static_cast<int> (processor->getLatencySamples());
        processor->release();
    });
    plugin.getExtensions (access);
    return latency;
}

// Prepares the plug-in and runs the message loop in short steps until the host has heard the
// latency it announced, for two seconds at most.
inline void prepare (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize = 512)
{
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    const auto announced = latencyAVst3ReportsDirectly (plugin);
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 2000;
    while (announced.has_value() && plugin.getLatencySamples() != *announced && juce::Time::getMillisecondCounter() < giveUpAt)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

inline juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

// The framework's VST3 host keeps the plug-in's own state block, followed by the wrapper's
// private trailer, base64-encoded in the "IComponent" element of its own XML state.
inline juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

// The plug-in's own block: the framework's XML-in-binary wrapper, 9 bytes plus the declared length.
inline juce::MemoryBlock pluginBlockOf (const juce::MemoryBlock& hostState)
{
    const auto component = componentStateOf (hostState);
    if (component.getSize() < 9)
        return {};
    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    return { component.getData(), juce::jmin (component.getSize(), static_cast<size_t> (length) + 9) };
}

// The host state with the plug-in's own block replaced, the wrapper's trailer kept.
inline juce::MemoryBlock withPluginBlock (const juce::MemoryBlock& hostState, const juce::MemoryBlock& pluginBlock)
{
    auto component = componentStateOf (hostState);
    component.removeSection (0, pluginBlockOf (hostState).getSize());
    component.insert (pluginBlock.getData(), pluginBlock.getSize(), 0);

    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    auto* element = xml->getChildByName ("IComponent");
    element->deleteAllTextElements();
    element->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    return edited;
}

// The plug-in's own saved state, as it lies inside the framework's LV2 host state.
inline std::unique_ptr<juce::XmlElement> lv2PluginState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto text = hostState.toString();
    const auto encoded = text.fromFirstOccurrenceOf ("StateString>", false, false)
                             .fromFirstOccurrenceOf ("\"", false, false)
                             .upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (encoded))
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

// Processes one block of a sine and tells whether every output sample is finite.
inline bool processesAFiniteBlock (juce::AudioPluginInstance& plugin, int blockSize = 512)
{
    const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, blockSize);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, 0.5f * std::sin (0.05f * static_cast<float> (i)));

    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);

    for (int channel = 0; channel < plugin.getTotalNumOutputChannels(); ++channel)
        for (int i = 0; i < blockSize; ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}
} // namespace hosttest

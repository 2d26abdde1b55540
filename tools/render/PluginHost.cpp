#include "render/PluginHost.h"

#include "render/RenderError.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <optional>

namespace render
{
namespace
{
    juce::String channelSetName (int channels) { return channels == 1 ? "mono" : "stereo"; }

    juce::AudioChannelSet channelSet (int channels)
    {
        return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    }

    // The framework's VST3 host keeps a plug-in's component and controller states side by side
    // in an XML document of its own; a DAW keeps only the component state.
    const juce::String hostStateTag = "VST3PluginState", componentTag = "IComponent";

    // What a VST3 plug-in's audio processor answers when asked for its latency directly; its host
    // hears of a change only when the plug-in's announcement comes through the message thread.
    struct DirectLatencyQuery : juce::ExtensionsVisitor
    {
        std::optional<int> samples;

        void visitVST3Client (const VST3Client& client) override
        {
            Steinberg::Vst::IAudioProcessor* processor = nullptr;
            if (client.getIComponentPtr()->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != Steinberg::kResultOk)
                return;
            samples = static_cast<int> (processor->getLatencySamples());
            processor->release();
        }
    };

    // Runs the message loop in short steps until the host has heard the plug-in's latency, for two
    // seconds at most.
    void awaitLatencyAnnouncement (juce::AudioPluginInstance& plugin)
    {
        DirectLatencyQuery direct;
        plugin.getExtensions (direct);
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 2000;
        while (direct.samples.has_value() && plugin.getLatencySamples() != *direct.samples && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // The framework's VST3 host on Windows opens the module file inside a bundle, not the bundle
    // folder that Windows hosts are given nowadays.
    juce::String moduleToOpen (const juce::File& bundle)
    {
#if JUCE_WINDOWS
        if (bundle.isDirectory())
            return bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName()).getFullPathName();
#endif
        return bundle.getFullPathName();
    }

    [[noreturn]] void failState (const juce::File& file, const juce::String& problem)
    {
        throw RenderError (Failure::input, ("the state file " + file.getFullPathName() + " " + problem).toStdString());
    }
} // namespace

// The one beside this program (bin/ and lib/vst3/ of a Linux package, VST3\ beside the program in
// the unpacked Windows archive), then the one built with it, then the installed one.
juce::File defaultPluginBundle()
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
#if JUCE_WINDOWS
    const auto besideProgram = program.getSiblingFile ("VST3/Velmora.vst3");
    // Where Windows hosts look for VST3 plug-ins.
    const auto installed = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory).getChildFile ("Common Files/VST3/Velmora.vst3");
#else
    const auto besideProgram = program.getParentDirectory().getSiblingFile ("lib/vst3/Velmora.vst3");
    const auto installed = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Velmora.vst3");
#endif
    if (besideProgram.isDirectory())
        return besideProgram;
    const juce::File built (VELMORA_BUILT_VST3);
    if (built.isDirectory())
        return built.getLinkedTarget();
    return installed;
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double rate, int blockSize)
{
    static juce::VST3PluginFormat format;
    auto cannotLoad = [&bundle] (const juce::String& why) {
        return RenderError (Failure::plugin, ("cannot load a VST3 plug-in from " + bundle.getFullPathName() + why).toStdString());
    };
    if (! bundle.exists())
        throw cannotLoad (": no such file (build it, or give --plugin PATH)");

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, moduleToOpen (bundle));
    if (types.isEmpty())
        throw cannotLoad ("");

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], rate, blockSize, error);
    if (plugin == nullptr)
        throw cannotLoad (error.isEmpty() ? juce::String() : ": " + error);
    return plugin;
}

bool isVelmora (const juce::AudioPluginInstance& plugin) { return plugin.getPluginDescription().name == "Velmora"; }

juce::Optional<juce::AudioPlayHead::PositionInfo> FixedTempoPlayHead::getPosition() const
{
    PositionInfo info;
    const auto seconds = static_cast<double> (position) / sampleRate;
    info.setBpm (tempo);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (position);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (seconds * tempo / 60.0);
    info.setIsPlaying (true);
    return info;
}

void prepareForRender (juce::AudioPluginInstance& plugin, int inputChannels, int outputChannels, double rate, int blockSize)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet (inputChannels));
    layout.outputBuses.add (channelSet (outputChannels));
    if (! plugin.setBusesLayout (layout))
        throw RenderError (Failure::plugin, ("the plug-in does not take " + channelSetName (inputChannels) + " in, "
                                             + channelSetName (outputChannels) + " out")
                                                .toStdString());

    plugin.setRateAndBufferSizeDetails (rate, blockSize);
    plugin.prepareToPlay (rate, blockSize);
    awaitLatencyAnnouncement (plugin);
}

juce::MemoryBlock componentState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState, component;
    plugin.getStateInformation (hostState);
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* element = xml->getChildByName (componentTag))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

void loadState (juce::AudioPluginInstance& plugin, const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        failState (file, "cannot be read");
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), static_cast<int> (data.getSize()));
    if (isVelmora (plugin) && (xml == nullptr || ! xml->hasTagName ("Halyard")))
        failState (file, "holds no saved Velmora state");

    setComponentState (plugin, data);
}

void setComponentState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
{
    juce::XmlElement hostState (hostStateTag);
    hostState.createNewChildElement (componentTag)->addTextElement (block.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (hostState, wrapped);
    plugin.setStateInformation (wrapped.getData(), static_cast<int> (wrapped.getSize()));
}
} // namespace render

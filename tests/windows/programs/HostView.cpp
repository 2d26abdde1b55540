// What a host sees of each build's VST3, loaded as a host loads it (HostedPlugin.h names the
// plug-in), and Velmora's settings moved between the Linux and the Windows build through it:
//   host_view describe                 prints the identity, the layouts taken and every parameter
//                                      (id, name, unit, steps, default, texts across the range)
//   host_view write-project FILE       saves a project's state with every parameter moved
//   host_view check-project FILE       reopens such a project: the plug-in holds what it saved
//   host_view check-preset FILE        loads a user preset file as a host preset: the plug-in
//                                      takes its name and every value in it
// A check prints what differs and ends with 1.

#include "ExchangeValues.h"
#include "HostedPlugin.h"

#include <iostream>

namespace
{
// The helpers and modes below throw this to stop at once. main prints the message to the error
// stream and ends with 1, and on the way there unwinding has destroyed the plug-in while the
// framework is still running.
struct Failure
{
    juce::String message;
};

// A relative path is resolved against the working directory, and an absolute one is taken as it
// stands, because getChildFile returns absolute paths unchanged.
juce::File fileOf (const char* path) { return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path)); }

// Each call gives a fresh instance owned by the caller. A failed load throws, so callers use the
// result without a null check.
std::unique_ptr<juce::AudioPluginInstance> load()
{
    juce::VST3PluginFormat format;
    auto plugin = hosttest::loadPlugin (format, hosttest::vst3Bundle.getFullPathName());
    if (plugin == nullptr)
        throw Failure { "cannot load " + hosttest::vst3Bundle.getFullPathName() };
    return plugin;
}

// This is the whole state as a host would save it. The plug-in's own block lies inside it, and
// pluginStateOf takes that out.
juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

// After handing over the state, this runs the message loop for 20 ms, so that work the plug-in
// posts to the message thread can finish before the caller reads the state back. Without that
// pause a check could compare a half-restored plug-in.
void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state)
{
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Unwraps the plug-in's block from a host state and decodes it from the framework's binary XML
// form. Comparing this XML instead of the raw bytes lets a failed check print readable settings.
// Data that does not decode gives a null pointer, which becomes a Failure here, so the result is
// never null.
std::unique_ptr<juce::XmlElement> pluginStateOf (const juce::MemoryBlock& hostState)
{
    const auto block = hosttest::pluginBlockOf (hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (xml == nullptr)
        throw Failure { "a host state without the plug-in's block" };
    return xml;
}

juce::MemoryBlock read (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        throw Failure { "cannot read " + file.getFullPathName() };
    return data;
}

void describeLayouts (juce::AudioPluginInstance& plugin)
{
    using Set = juce::AudioChannelSet;
    // Each pair is input first, then output. The layouts are only asked about, never applied, so
    // the plug-in keeps its current layout for the parameter listing that follows.
    const std::pair<Set, Set> layouts[] = { { Set::mono(), Set::mono() },       { Set::stereo(), Set::stereo() },
                                            { Set::mono(), Set::stereo() },     { Set::stereo(), Set::mono() },
                                            { Set::create5point1(), Set::create5point1() },
                                            { Set::stereo(), Set::create5point1() } };
    std::cout << "Layout:     " << plugin.getMainBusNumInputChannels() << " in, " << plugin.getMainBusNumOutputChannels() << " out\n";
    for (const auto& [input, output] : layouts)
        std::cout << "Takes:      " << input.getDescription() << " -> " << output.getDescription() << ": "
                  << (plugin.checkBusesLayoutSupported (hosttest::layoutOf (input, output)) ? "yes" : "no") << "\n";
}

void describeParameter (juce::AudioProcessorParameter& parameter)
{
    // Only hosted parameters carry a textual id; for another kind the cast gives null and "?" is
    // printed.
    const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter);
    std::cout << "Parameter " << parameter.getParameterIndex() << ": id " << (hosted != nullptr ? hosted->getParameterID() : "?")
              << ", \"" << parameter.getName (100) << "\", unit \"" << parameter.getLabel() << "\", " << parameter.getNumSteps() << " steps"
              << (parameter.isDiscrete() ? ", discrete" : "") << (parameter.isBoolean() ? ", on/off" : "")
              << (parameter.isAutomatable() ? ", automatable" : "") << ", default " << juce::String (parameter.getDefaultValue(), 6)
              << " \"" << parameter.getText (parameter.getDefaultValue(), 100) << "\"\n   ";
    // A discrete parameter with up to 64 steps has the text of each step printed. Others are
    // sampled at 11 points, which keeps a finely stepped or continuous range to one short line.
    const auto stepped = parameter.isDiscrete() && parameter.getNumSteps() <= 64;
    const auto points = stepped ? parameter.getNumSteps() : 11;
    for (int i = 0; i < points; ++i)
    {
        // Spreads the points evenly over the normalised range, both ends included: 3 steps give 0,
        // 0.5 and 1, and 11 points give 0, 0.1 and so on up to 1. The jmax keeps a single step
        // from dividing zero by zero; its value is 0.
        const auto value = static_cast<float> (i) / static_cast<float> (juce::jmax (1, points - 1));
        std::cout << " \"" << parameter.getText (value, 100) << "\"";
    }
    std::cout << "\n";
}

// The framework's older id hashes the class id's bytes as they lie in memory, which Windows
// orders as a COM GUID: it differs between the systems by design, and is left out.
void describe()
{
    const auto plugin = load();
    const auto description = plugin->getPluginDescription();
    std::cout << "Plug-in:    " << description.name << "\n"
              << "Vendor:     " << description.manufacturerName << "\n"
              << "Version:    " << description.version << "\n"
              << "Categories: " << description.category << "\n"
              << "Unique id:  " << juce::String::toHexString (description.uniqueId) << "\n"
              << "Instrument: " << (description.isInstrument ? "yes" : "no") << ", MIDI in " << (plugin->acceptsMidi() ? "yes" : "no")
              << ", MIDI out " << (plugin->producesMidi() ? "yes" : "no") << ", window " << (plugin->hasEditor() ? "yes" : "no") << "\n"
              << "Programs:   " << plugin->getNumPrograms() << "\n"
              << "Bypass:     " << (plugin->getBypassParameter() != nullptr ? plugin->getBypassParameter()->getName (100) : "none") << "\n";
    describeLayouts (*plugin);
    for (auto* parameter : plugin->getParameters())
        describeParameter (*parameter);
}

// Gives each parameter a value chosen by its index and saves the resulting host state.
// checkProject does not recompute these values: it compares against the file alone.
void writeProject (const juce::File& file)
{
    const auto plugin = load();
    const auto& parameters = plugin->getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (exchange::distinctiveValue (i));

    const auto state = hostStateOf (*plugin);
    if (! file.replaceWithData (state.getData(), state.getSize()))
        throw Failure { "cannot write " + file.getFullPathName() };
}

// Compares three states: the one in the file, that of a fresh plug-in, and that of the same
// plug-in after the file is restored into it.
void checkProject (const juce::File& file)
{
    const auto saved = read (file);
    const auto savedState = pluginStateOf (saved);
    const auto plugin = load();
    // If the file matched a fresh plug-in, the comparison below would pass even when restoring did
    // nothing, so such a file is refused. The false argument makes the order of attributes count
    // as well.
    if (pluginStateOf (hostStateOf (*plugin))->isEquivalentTo (savedState.get(), false))
        throw Failure { "the project holds the default settings: it shows nothing" };

    restore (*plugin, saved);
    const auto reopened = pluginStateOf (hostStateOf (*plugin));
    if (! reopened->isEquivalentTo (savedState.get(), false))
        throw Failure { "the reopened project holds\n" + reopened->toString() + "\ninstead of\n" + savedState->toString() };
}

// A user preset file, as the host preset that carries it: its document with a name.
juce::MemoryBlock hostPresetBlockOf (const juce::XmlElement& presetDocument, const juce::String& name)
{
    // The name goes on a copy because the caller's document is const and is still read afterwards
    // for the wanted values.
    juce::XmlElement named (presetDocument);
    named.setAttribute ("name", name);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (named, block);
    return block;
}

// Equal as the single-precision values the parameters hold.
bool sameValue (double held, double wanted) { return std::abs (held - wanted) <= 1e-6 * std::max (1.0, std::abs (wanted)); }

// Loads the preset into a fresh plug-in and compares the values it then holds with those in the
// file. Differences are gathered and reported together, so one run shows them all.
void checkPreset (const juce::File& file)
{
    const auto document = juce::parseXML (file);
    if (document == nullptr)
        throw Failure { "not a preset document: " + file.getFullPathName() };
    const auto name = file.getFileNameWithoutExtension();

    const auto plugin = load();
    // Taken before the preset is loaded, so it holds the defaults against which moved values are
    // counted.
    const auto before = pluginStateOf (hostStateOf (*plugin));
    // The preset block travels inside a host state from this same plug-in, so it arrives by the
    // route a host uses. The file's name without extension goes in as the "name" attribute and is
    // expected back as "preset".
    restore (*plugin, hosttest::withPluginBlock (hostStateOf (*plugin), hostPresetBlockOf (*document, name)));
    const auto after = pluginStateOf (hostStateOf (*plugin));

    juce::StringArray problems;
    if (after->getStringAttribute ("preset") != name)
        problems.add ("preset \"" + after->getStringAttribute ("preset") + "\" instead of \"" + name + "\"");
    int values = 0, moved = 0;
    for (const auto* element : document->getChildWithTagNameIterator ("param"))
    {
        ++values;
        const auto id = element->getStringAttribute ("id");
        const auto wanted = element->getDoubleAttribute ("value");
        // Values are matched by id, not by position, so the file and the state may list them in
        // different orders.
        const auto* held = after->getChildByAttribute ("id", id);
        if (held == nullptr || ! sameValue (held->getDoubleAttribute ("value"), wanted))
            problems.add (id + ": " + (held == nullptr ? juce::String ("missing") : held->getStringAttribute ("value")) + " instead of " + juce::String (wanted));
        if (const auto* old = before->getChildByAttribute ("id", id); old != nullptr && old->getDoubleAttribute ("value") != wanted)
            ++moved;
    }
    // Guards against a check that proves nothing: a file with no values, or one full of defaults,
    // would otherwise pass. At least 30 values are needed and half of them, rounded down, must
    // differ from the defaults; with 41 values, 20 suffice.
    if (values < 30 || moved < values / 2)
        problems.add (juce::String (values) + " values in the preset, " + juce::String (moved) + " of them off their defaults: it shows nothing");
    if (! problems.isEmpty())
        throw Failure { problems.joinIntoString ("\n") };
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String mode = argc > 1 ? argv[1] : "";
    const auto withFile = mode == "write-project" || mode == "check-project" || mode == "check-preset";
    // describe takes no further argument and the other modes take exactly one file. Anything else
    // ends with 2, which keeps a wrong call apart from a failed check.
    if ((mode != "describe" || argc != 2) && (! withFile || argc != 3))
    {
        std::cerr << "usage: host_view describe\n"
                     "       host_view write-project|check-project|check-preset FILE\n";
        return 2;
    }

    // Must exist before a plug-in is loaded and outlive it. The modes hold their plug-ins in local
    // variables, so these are gone before this object is destroyed.
    juce::ScopedJuceInitialiser_GUI framework;
    try
    {
        if (mode == "describe")
            describe();
        else if (mode == "write-project")
            writeProject (fileOf (argv[2]));
        else if (mode == "check-project")
            checkProject (fileOf (argv[2]));
        else
            checkPreset (fileOf (argv[2]));
    }
    catch (const Failure& failure)
    {
        std::cerr << failure.message << "\n";
        return 1;
    }
    return 0;
}

// The editor rig's side of the window tests in hosts:
//   window_picture OUT.png [preset=NAME] [ID=VALUE ...]
//       paints the window at 100 % as the editor rig does, in the state given: preset=NAME hands
//       the window's processor the factory preset of that name as a host's preset list does (the
//       block the host presets carry); ID=VALUE then sets a parameter in its own units.
//   window_picture --every-preset FOLDER
//       paints the window once for each factory preset so handed over, as FOLDER/NAME.png.
//   window_picture --state-string NAME [ID=VALUE ...]
//       prints the LV2 state string of a host preset called NAME holding the default settings
//       with the given parameters changed, for a test to write an LV2 preset of its own.

#include "editor/EditorRig.h"
#include "editor/Rendering.h"
#include "state/FactoryPresets.h"
#include "state/HostPresets.h"
#include "state/SlotSettings.h"

#include <iostream>

namespace
{
struct Failure
{
    juce::String message;
};

struct Setting
{
    juce::String key, value;
};

Setting parseSetting (const juce::String& argument)
{
    const auto key = argument.upToFirstOccurrenceOf ("=", false, false);
    if (key.isEmpty() || ! argument.containsChar ('='))
        throw Failure { "not KEY=VALUE: " + argument };
    return { key, argument.fromFirstOccurrenceOf ("=", false, false) };
}

void setParameter (HalyardProcessor& processor, const Setting& setting)
{
    auto* parameter = processor.parameters.getParameter (setting.key);
    if (parameter == nullptr)
        throw Failure { "no parameter " + setting.key };
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value.getFloatValue()));
}

juce::MemoryBlock hostPresetBlock (const juce::String& name, const HalyardProcessor& source)
{
    juce::MemoryBlock block;
    halyard::writeHostPresetBlock (name, halyard::findSlotParameters (source), block);
    return block;
}

juce::MemoryBlock factoryPresetBlock (const juce::String& name)
{
    const auto index = halyard::findFactoryPreset (name);
    if (index < 0)
        throw Failure { "no factory preset " + name };

    HalyardProcessor source;
    source.loadFactoryPreset (index);
    return hostPresetBlock (name, source);
}

void handOver (HalyardProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        throw Failure { "cannot write " + file.getFullPathName() };
}
} // namespace

juce::File fileOf (const char* path) { return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path)); }

void paint (const juce::File& file, const std::vector<Setting>& settings)
{
    editorrig::EditorRig rig;
    rig.open();
    for (const auto& setting : settings)
        if (setting.key == "preset")
            handOver (rig.processor, factoryPresetBlock (setting.value));
        else
            setParameter (rig.processor, setting);
    rig.settle();
    writePng (rendering::render (*rig.editor), file);
}

void paintEveryPreset (const juce::File& folder)
{
    if (! folder.createDirectory())
        throw Failure { "cannot make " + folder.getFullPathName() };
    for (const auto& preset : halyard::factoryPresets)
        paint (folder.getChildFile (juce::String (preset.name) + ".png"), { { "preset", preset.name } });
}

void printStateString (const juce::String& name, const std::vector<Setting>& settings)
{
    HalyardProcessor processor;
    for (const auto& setting : settings)
        setParameter (processor, setting);
    std::cout << hostPresetBlock (name, processor).toBase64Encoding() << "\n";
}

std::vector<Setting> settingsFrom (int argc, char* argv[], int first)
{
    std::vector<Setting> settings;
    for (int i = first; i < argc; ++i)
        settings.push_back (parseSetting (juce::String::fromUTF8 (argv[i])));
    return settings;
}

int main (int argc, char* argv[])
{
    const juce::String mode = argc > 1 ? argv[1] : "";
    if (argc < 2 || (mode == "--every-preset" && argc != 3) || (mode == "--state-string" && argc < 3))
    {
        std::cerr << "usage: window_picture OUT.png [preset=NAME] [ID=VALUE ...]\n"
                     "       window_picture --every-preset FOLDER\n"
                     "       window_picture --state-string NAME [ID=VALUE ...]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    try
    {
        if (mode == "--every-preset")
            paintEveryPreset (fileOf (argv[2]));
        else if (mode == "--state-string")
            printStateString (juce::String::fromUTF8 (argv[2]), settingsFrom (argc, argv, 3));
        else
            paint (fileOf (argv[1]), settingsFrom (argc, argv, 2));
    }
    catch (const Failure& failure)
    {
        std::cerr << failure.message << "\n";
        return 1;
    }
    return 0;
}

#include "render/Settings.h"

#include "render/ParameterModel.h"
#include "render/ParameterValues.h"
#include "render/PluginHost.h"
#include "render/RenderError.h"
#include "render/Suggestions.h"
#include "state/FactoryPresets.h"
#include "state/PresetFiles.h"

#include <iomanip>
#include <ostream>

namespace render
{
namespace
{
    [[noreturn]] void failUsage (const juce::String& message) { throw RenderError (Failure::usage, message.toStdString()); }

    juce::StringArray presetNames()
    {
        juce::StringArray names;
        for (const auto& preset : halyard::factoryPresets)
            names.add (preset.name);
        return names;
    }

    // Letter case, spaces, hyphens and underscores do not count: "Low cut", "lowcut" and "low-cut" are one.
    juce::String looseName (const juce::String& name) { return name.toLowerCase().removeCharacters (" -_"); }

    juce::Array<juce::RangedAudioParameter*> rangedParameters (const ParameterModel& model)
    {
        juce::Array<juce::RangedAudioParameter*> ranged;
        for (auto* parameter : model.all())
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                ranged.add (p);
        return ranged;
    }

    // Identifiers, and the names shown where they differ from them.
    juce::StringArray namesToSuggest (const ParameterModel& model)
    {
        juce::StringArray names;
        for (auto* parameter : rangedParameters (model))
        {
            names.add (parameter->paramID);
            if (looseName (parameter->name) != looseName (parameter->paramID))
                names.add (parameter->name);
        }
        return names;
    }

    juce::RangedAudioParameter& findParameterOrFail (const ParameterModel& model, const juce::String& typed)
    {
        const auto wanted = looseName (typed);
        for (auto* parameter : rangedParameters (model))
            if (looseName (parameter->paramID) == wanted || looseName (parameter->name) == wanted)
                return *parameter;
        failUsage ("unknown parameter \"" + typed + "\"" + didYouMean (typed, namesToSuggest (model)) + " (see --list-params)");
    }

    void applyPresetFile (ParameterModel& model, const juce::File& file)
    {
        if (! file.existsAsFile())
            throw RenderError (Failure::input, ("cannot find the preset file " + file.getFullPathName()).toStdString());
        const auto values = halyard::readPresetFile (file);
        if (! values)
            throw RenderError (Failure::input, (file.getFullPathName() + " is not a Velmora preset file").toStdString());
        halyard::applyPresetValues (model.slotParameters(), model.tree(), *values, halyard::presetNameOf (file), file.getFullPathName());
    }

    // Another plug-in: "--set" finds the parameter by identifier or name and passes the value
    // through the plug-in's own text conversion.
    void applyToOtherPlugin (juce::AudioPluginInstance& plugin, const Options& options)
    {
        if (options.preset.isNotEmpty() || options.presetFile != juce::File())
            failUsage ("--preset and --preset-file work with Velmora only, not " + plugin.getName());

        for (const auto& [id, text] : options.sets)
        {
            auto* found = [&]() -> juce::AudioProcessorParameter* {
                for (auto* parameter : plugin.getParameters())
                    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                        if (hosted->getParameterID() == id || hosted->getName (256).equalsIgnoreCase (id))
                            return hosted;
                return nullptr;
            }();
            if (found == nullptr)
                failUsage ("unknown parameter \"" + id + "\" in " + plugin.getName() + " (see --list-params)");
            found->setValueNotifyingHost (found->getValueForText (text));
        }
    }

    juce::String realValueText (const juce::RangedAudioParameter& parameter, float normalised)
    {
        const auto value = parameter.convertFrom0to1 (normalised);
        return value == std::round (value) ? juce::String (juce::roundToInt (value)) : juce::String (value, 3).trimCharactersAtEnd ("0");
    }
} // namespace

int findPresetOrFail (const juce::String& name)
{
    auto index = halyard::findFactoryPreset (name);
    if (index < 0) // a terminal user may not type the capitals
        index = presetNames().indexOf (name, true);
    if (index < 0)
        failUsage ("unknown preset \"" + name + "\"" + didYouMean (name, presetNames()) + " (see --list-presets)");
    return index;
}

void applySettings (juce::AudioPluginInstance& plugin, const Options& options)
{
    if (options.state != juce::File())
        loadState (plugin, options.state);
    if (! isVelmora (plugin))
        return applyToOtherPlugin (plugin, options);

    ParameterModel model;
    model.readFrom (plugin);
    if (options.preset.isNotEmpty())
    {
        const auto index = findPresetOrFail (options.preset);
        halyard::applyPresetValues (model.slotParameters(), model.tree(), halyard::parseFactoryPreset (index), halyard::factoryPresets[static_cast<size_t> (index)].name, {});
    }
    if (options.presetFile != juce::File())
        applyPresetFile (model, options.presetFile);
    for (const auto& [id, text] : options.sets)
    {
        auto& parameter = findParameterOrFail (model, id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (parseParameterValue (parameter, text)));
    }
    model.writeTo (plugin);
}

void listParameters (juce::AudioPluginInstance& plugin, std::ostream& out)
{
    out << std::left << std::setw (11) << "ID" << std::setw (16) << "Name" << std::setw (54) << "Accepts" << std::setw (10) << "Default"
        << "Now\n";
    if (! isVelmora (plugin))
    {
        for (auto* parameter : plugin.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                out << std::setw (11) << hosted->getParameterID() << std::setw (16) << hosted->getName (30) << std::setw (54) << "0 to 1 (normalised)"
                    << std::setw (10) << hosted->getDefaultValue() << hosted->getCurrentValueAsText() << "\n";
        return;
    }

    ParameterModel model;
    model.readFrom (plugin);
    for (auto* ranged : rangedParameters (model))
        out << std::setw (11) << ranged->paramID << std::setw (16) << ranged->name << std::setw (54) << acceptedText (*ranged) << std::setw (10)
            << realValueText (*ranged, ranged->getDefaultValue()) << ranged->getCurrentValueAsText() << "\n";
    out << "\n--set takes the identifier or the name, and a value in the parameter's own unit or as the plug-in\n"
           "shows it (\"2.8 s\", \"35 %\", \"12 kHz\", \"Off\", \"Echo\"); case and spaces do not count.\n";
}

void listPresets (std::ostream& out)
{
    juce::String category = "-";
    for (const auto& preset : halyard::factoryPresets)
    {
        if (category != preset.category)
        {
            category = preset.category;
            out << (category.isEmpty() ? juce::String ("(no category)") : category) << "\n";
        }
        out << "  " << preset.name << "\n";
    }
}
} // namespace render

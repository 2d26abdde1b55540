#include "processor/ParameterLayout.h"

#include "machine/SharedTables.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterTexts.h"

#include <bit>
#include <cmath>

namespace halyard
{
namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    juce::ParameterID idOf (const juce::String& identifier) { return { identifier, parameterVersionHint }; }

    template <size_t N>
    juce::StringArray choicesOf (const std::array<std::string_view, N>& names)
    {
        juce::StringArray choices;
        for (auto name : names)
            choices.add (juce::String (name.data(), name.size()));
        return choices;
    }

    template <size_t N>
    void addChoice (Layout& layout, const juce::String& id, const juce::String& name, const std::array<std::string_view, N>& names, int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (idOf (id), name, choicesOf (names), defaultIndex));
    }

    void addInt (Layout& layout, const juce::String& id, const juce::String& name, int maximum, juce::String (*text) (int))
    {
        auto attributes = juce::AudioParameterIntAttributes().withStringFromValueFunction ([text] (int v, int) { return text (v); });
        layout.add (std::make_unique<juce::AudioParameterInt> (idOf (id), name, 0, maximum, 0, attributes));
    }

    void addFloat (Layout& layout, const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue,
                   juce::String (*text) (float))
    {
        auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction ([text] (float v, int) { return text (v); });
        layout.add (std::make_unique<juce::AudioParameterFloat> (idOf (id), name, range, defaultValue, attributes));
    }

    void addSwitch (Layout& layout, const juce::String& id, const juce::String& name)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (idOf (id), name, false));
    }

    juce::NormalisableRange<float> linearRange (float end) { return { 0.0f, end, 0.0f, 1.0f }; }

    // The default mix sits where the wet gain reads 13 %.
    const float defaultMix = std::bit_cast<float> (0x3EEAEC07u);

    // Levers 1 to 10 of a machine; the second machine's identifiers and names carry a suffix.
    void addMachineLevers (Layout& layout, const juce::String& idSuffix, const juce::String& nameSuffix, int defaultProgram)
    {
        auto id = [&] (const char* base) { return base + idSuffix; };
        auto name = [&] (const char* base) { return base + nameSuffix; };

        addChoice (layout, id ("program"), name ("Program"), programNames, defaultProgram);
        addChoice (layout, id ("time"), name ("Decay"), decayNames, 10);
        addChoice (layout, id ("lf"), name ("Low decay"), lowDecayNames, 1);
        addChoice (layout, id ("hf"), name ("High decay"), highDecayNames, 2);
        addChoice (layout, id ("predelay"), name ("Predelay"), predelayNames, 2);
        addInt (layout, id ("ldelay"), name ("Delay left"), numDelaySteps - 1, delayStepText);
        addInt (layout, id ("rdelay"), name ("Delay right"), numDelaySteps - 1, delayStepText);
        addInt (layout, id ("phase"), name ("Phase"), static_cast<int> (phaseTable.size()) - 1, phaseText);
        addChoice (layout, id ("chorus"), name ("Chorus"), chorusNames, 0);
        addInt (layout, id ("echo"), name ("Echo"), numDelaySteps - 1, delayStepText);
    }
} // namespace

juce::NormalisableRange<float> frequencyRange (float start, float end)
{
    const auto logRatio = std::log (end / start);
    return { start,
             end,
             [] (float s, float e, float p) { return s * std::pow (e / s, juce::jlimit (0.0f, 1.0f, p)); },
             [logRatio] (float s, float e, float v) {
                 return juce::jlimit (0.0f, 1.0f, std::log (juce::jlimit (s, e, v) / s) / logRatio);
             },
             [] (float s, float e, float v) { return juce::jlimit (s, e, v); } };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;

    addMachineLevers (layout, {}, {}, 0);
    addChoice (layout, "outputs", "Outputs", outputsNames, 1);
    addFloat (layout, "mix", "Mix", linearRange (1.0f), defaultMix, mixText);
    addSwitch (layout, "wetonly", "Wet only");
    addSwitch (layout, "noise", "Noise");
    addSwitch (layout, "bypass", "Bypass");

    addFloat (layout, "duck", "Duck", linearRange (1.0f), 0.0f, percentText);
    addFloat (layout, "lowcut", "Low cut", frequencyRange (20.0f, 2000.0f), 20.0f, lowCutText);
    addFloat (layout, "highcut", "High cut", frequencyRange (1000.0f, 20000.0f), 20000.0f, highCutText);
    addFloat (layout, "preplus", "Pre+ time", { 0.0f, 250.0f, 0.0f, 0.5f }, 0.0f, preTimeText);
    addSwitch (layout, "presync", "Pre+ sync");
    addChoice (layout, "prenote", "Pre+ note", noteNames, 3);
    addFloat (layout, "width", "Width", linearRange (2.0f), 1.0f, percentText);
    addSwitch (layout, "dual", "Dual");
    addChoice (layout, "routing", "Dual routing", routingNames, 0);
    addFloat (layout, "balance", "Dual balance", linearRange (1.0f), 0.5f, balanceText);

    addMachineLevers (layout, "2", " 2", 3);
    return layout;
}
} // namespace halyard

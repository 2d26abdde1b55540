/*
 * Builds the full list of parameters that the plugin registers with the host: ranges, defaults,
 * names and shown texts. createParameterLayout adds them one after another, calling
 * addMachineLevers at the start and again at the end, so both machines get the same ten levers
 * under different identifiers. Small helpers wrap each kind of parameter and attach the function
 * that writes its text. The order of the calls is the order the host sees and has to agree with
 * parameterIds.
 */
#include "processor/ParameterLayout.h"

#include "machine/MachineSettings.h"
#include "machine/SharedTables.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterTexts.h"

#include <cmath>

namespace halyard
{
namespace
{
    using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

    // Gives every parameter the same version hint, which the framework stores along with the
    // identifier.
    juce::ParameterID idOf (const juce::String& identifier) { return { identifier, parameterVersionHint }; }

    template <size_t N>
    juce::StringArray choicesOf (const std::array<std::string_view, N>& names)
    {
        // The length is passed along because a string_view need not end in a null character.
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

    // The range runs from 0 to maximum inclusive, so callers pass the number of steps less one.
    // The text function ignores the length limit the framework offers.
    void addInt (Layout& layout, const juce::String& id, const juce::String& name, int maximum, int defaultValue, juce::String (*text) (int))
    {
        auto attributes = juce::AudioParameterIntAttributes().withStringFromValueFunction ([text] (int v, int) { return text (v); });
        layout.add (std::make_unique<juce::AudioParameterInt> (idOf (id), name, 0, maximum, defaultValue, attributes));
    }

    void addFloat (Layout& layout, const juce::String& id, const juce::String& name, juce::NormalisableRange<float> range, float defaultValue,
                   juce::String (*text) (float))
    {
        auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction ([text] (float v, int) { return text (v); });
        layout.add (std::make_unique<juce::AudioParameterFloat> (idOf (id), name, range, defaultValue, attributes));
    }

    // Switches start in the off position.
    void addSwitch (Layout& layout, const juce::String& id, const juce::String& name)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (idOf (id), name, false));
    }

    // An interval of 0 makes the range continuous, and valueFromShownText relies on that to tell
    // these parameters from stepped ones. The last number is the skew; 1 means none.
    juce::NormalisableRange<float> linearRange (float end) { return { 0.0f, end, 0.0f, 1.0f }; }

    // The machine's own defaults: levers, outputs and the mix, whose wet gain reads 13 %.
    const MachineSettings machineDefaults;

    // Levers 1 to 10 of a machine; the second machine's identifiers and names carry a suffix.
    void addMachineLevers (Layout& layout, const juce::String& idSuffix, const juce::String& nameSuffix, ProgramId defaultProgram)
    {
        // With the suffix "2" the base "program" becomes "program2", the same text as
        // param::program2. An empty suffix leaves the base as it is.
        auto id = [&] (const char* base) { return base + idSuffix; };
        auto name = [&] (const char* base) { return base + nameSuffix; };
        const auto& d = machineDefaults;

        // The program is the only lever whose default differs between the machines; the others
        // come from machineDefaults.
        addChoice (layout, id (param::program), name ("Program"), programNames, static_cast<int> (defaultProgram));
        addChoice (layout, id (param::time), name ("Decay"), decayNames, d.time);
        addChoice (layout, id (param::lf), name ("Low decay"), lowDecayNames, d.lf);
        addChoice (layout, id (param::hf), name ("High decay"), highDecayNames, d.hf);
        addChoice (layout, id (param::predelay), name ("Predelay"), predelayNames, d.predelay);
        addInt (layout, id (param::ldelay), name ("Delay left"), numDelaySteps - 1, d.ldelay, delayStepText);
        addInt (layout, id (param::rdelay), name ("Delay right"), numDelaySteps - 1, d.rdelay, delayStepText);
        // The maximum follows the table's size, so the last step is its last entry.
        addInt (layout, id (param::phase), name ("Phase"), static_cast<int> (phaseTable.size()) - 1, d.phase, phaseText);
        addChoice (layout, id (param::chorus), name ("Chorus"), chorusNames, d.chorus);
        addInt (layout, id (param::echo), name ("Echo"), numDelaySteps - 1, d.echo, delayStepText);
    }
} // namespace

// Equal steps of the control multiply the frequency by equal factors: from 20 to 2000 Hz the
// middle position gives 20 * 100^0.5 = 200 Hz. Both ends must be above zero and different, since
// the mapping divides by start and by the logarithm of their ratio.
juce::NormalisableRange<float> frequencyRange (float start, float end)
{
    const auto logRatio = std::log (end / start);
    return { start,
             end,
             [] (float s, float e, float p) { return s * std::pow (e / s, juce::jlimit (0.0f, 1.0f, p)); },
             [logRatio] (float s, float e, float v) {
                 // The value is limited before the logarithm, which has no finite result at or
                 // below zero. The outer limit catches rounding that would push the proportion
                 // just past 0 or 1.
                 return juce::jlimit (0.0f, 1.0f, std::log (juce::jlimit (s, e, v) / s) / logRatio);
             },
             [] (float s, float e, float v) { return juce::jlimit (s, e, v); } };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;

    // The first ten entries of the host order.
    addMachineLevers (layout, {}, {}, ProgramId::reverb);
    addChoice (layout, param::outputs, "Outputs", outputsNames, machineDefaults.outputs);
    addFloat (layout, param::mix, "Mix", linearRange (1.0f), machineDefaults.mix, mixText);
    addSwitch (layout, param::wetonly, "Wet only");
    addSwitch (layout, param::noise, "Noise");
    addSwitch (layout, param::bypass, "Bypass");

    addFloat (layout, param::duck, "Duck", linearRange (1.0f), 0.0f, percentText);
    // Each cut filter defaults to the end of its range that reads "Off".
    addFloat (layout, param::lowcut, "Low cut", frequencyRange (20.0f, 2000.0f), 20.0f, lowCutText);
    addFloat (layout, param::highcut, "High cut", frequencyRange (1000.0f, 20000.0f), 20000.0f, highCutText);
    // The skew of 0.5 gives short times more of the control's travel: the middle position is 0.5^2
    // * 250 = 62.5 ms.
    addFloat (layout, param::preplus, "Pre+ time", { 0.0f, 250.0f, 0.0f, 0.5f }, 0.0f, preTimeText);
    addSwitch (layout, param::presync, "Pre+ sync");
    addChoice (layout, param::prenote, "Pre+ note", noteNames, 3);
    addFloat (layout, param::width, "Width", linearRange (2.0f), 1.0f, percentText);
    addSwitch (layout, param::dual, "Dual");
    addChoice (layout, param::routing, "Dual routing", routingNames, 0);
    // The value is the second machine's share, so 0.5 reads "50 : 50".
    addFloat (layout, param::balance, "Dual balance", linearRange (1.0f), 0.5f, balanceText);

    // Has to stay last, matching the end of parameterIds.
    addMachineLevers (layout, param::secondMachineSuffix, " 2", ProgramId::chorus);
    return layout;
}
} // namespace halyard

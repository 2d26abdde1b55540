// The 43 factory presets: their values, what they leave alone, MIX LOCK and the modified mark.

#include "StateRig.h"

#include "state/FactoryPresets.h"
#include "state/StateProperties.h"

using namespace halyard::test;

namespace
{
// Every slot parameter away from its default, "wetonly" on.
void scramble (HalyardProcessor& processor)
{
    // A default below one half goes to 0.83 and any other to 0.17, so each value lands on the far
    // side of 0.5 and a two-state switch flips as well. "bypass" is left as it is.
    for (auto* p : processor.getParameters())
        if (dynamic_cast<juce::RangedAudioParameter&> (*p).paramID != "bypass")
            p->setValueNotifyingHost (p->getDefaultValue() < 0.5f ? 0.83f : 0.17f);
}

// Preset values are real ones, such as hertz, and have to be normalised before they compare with
// getValue(). A parameter the preset does not name is expected at its default, which is already
// normalised.
float expectedValue (juce::RangedAudioParameter& p, const halyard::PresetValueMap& values)
{
    const auto found = values.find (p.paramID);
    return found != values.end() ? p.convertTo0to1 (found->second) : p.getDefaultValue();
}
} // namespace

TEST (FactoryPresets, EachSetsItsValuesAndEveryOtherSlotParameterToItsDefault)
{
    for (int index = 0; index < static_cast<int> (halyard::factoryPresets.size()); ++index)
    {
        const auto& row = halyard::factoryPresets[static_cast<size_t> (index)];
        SCOPED_TRACE (row.name);
        // A new processor for each row, scrambled before the load, shows a parameter that the load
        // failed to set: it would still hold 0.83 or 0.17.
        HalyardProcessor processor;
        scramble (processor);
        const auto values = halyard::parseFactoryPreset (index);

        processor.loadFactoryPreset (index);

        for (const auto& [id, value] : values)
        {
            ASSERT_NE (processor.parameters.getParameter (id), nullptr) << id;
            // The tolerance is relative: a value of 5000 may be off by 0.05, while a value of 0
            // has to come back exactly.
            EXPECT_NEAR (realValue (processor, id), value, std::abs (value) * 1.0e-5f) << id;
        }
        for (auto* p : processor.getParameters())
        {
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p);
            if (ranged.paramID == "wetonly")
            {
                // scramble() turned it on, so a load that reset it with the others would fail
                // here.
                EXPECT_TRUE (p->getValue() >= 0.5f);
            }
            else if (ranged.paramID != "bypass")
            {
                EXPECT_FLOAT_EQ (p->getValue(), expectedValue (ranged, values)) << ranged.paramID;
            }
        }
        EXPECT_EQ (processor.getPresetName(), row.name);
        EXPECT_EQ (processor.getPresetFile(), "");
        EXPECT_EQ (processor.getFactoryPresetIndex(), index);
        EXPECT_FALSE (processor.isPresetModified());
    }
}

TEST (FactoryPresets, TableRowsAreNamedOnceAndTheirKeysAreSlotParameters)
{
    std::set<juce::String> names;
    for (int index = 0; index < static_cast<int> (halyard::factoryPresets.size()); ++index)
    {
        // insert() reports false in second when the name is already in the set, so a repeated name
        // fails.
        EXPECT_TRUE (names.insert (halyard::factoryPresets[static_cast<size_t> (index)].name).second);
        for (const auto& [id, value] : halyard::parseFactoryPreset (index))
            EXPECT_TRUE (id != "bypass" && id != "wetonly" && id != "outputs") << id;
    }
    EXPECT_EQ (halyard::factoryPresets[0].name, juce::String ("Default"));
    EXPECT_EQ (halyard::factoryPresets[42].name, juce::String ("Ambient Wash"));
    // The last row is 42, so -1 and 43 are the nearest indices outside the table. Both give an
    // empty map instead of reading past an end.
    EXPECT_TRUE (halyard::parseFactoryPreset (-1).empty() && halyard::parseFactoryPreset (43).empty());
}

TEST (FactoryPresets, PresetTextSkipsTokensWithoutKeyAndReadsLeadingNumbers)
{
    // "=4" has an empty key and "noequals" has no equals sign, so both are dropped. "abc" has no
    // leading number and reads 0, "7ms" stops after the 7, and the second d replaces the first.
    const halyard::PresetValueMap expected { { "a", 1.5f }, { "b", 0.0f }, { "c", 7.0f }, { "d", 3.0f } };
    EXPECT_EQ (halyard::parsePresetText ("a=1.5 =4 noequals b=abc c=7ms d=2 d=3  "), expected);
}

TEST (FactoryPresets, MixLockKeepsTheMixAndHidesItFromTheModifiedMark)
{
    HalyardProcessor processor;
    set (processor, "mix", 0.9f);
    processor.setMixLock (true);

    // This preset's own mix is 0.55, as the last load below shows, so 0.9 can survive only through
    // the lock.
    processor.loadFactoryPreset (1);
    EXPECT_FLOAT_EQ (realValue (processor, "mix"), 0.9f);
    EXPECT_FLOAT_EQ (realValue (processor, "time"), 8.0f);
    EXPECT_FALSE (processor.isPresetModified());

    processor.setMixLock (false);
    // No parameter moved between the two checks. Releasing the lock alone brings the 0.9 against
    // 0.55 back into the comparison, so the mark depends on the lock's present state.
    EXPECT_TRUE (processor.isPresetModified());
    processor.loadFactoryPreset (1);
    EXPECT_FLOAT_EQ (realValue (processor, "mix"), 0.55f);
}

TEST (FactoryPresets, LoadingTheSamePresetAgainMakesNoGesture)
{
    HalyardProcessor processor;
    ChangeCounter host (processor);

    processor.loadFactoryPreset (35);
    EXPECT_GT (host.gestures, 0);

    // The first load had to make gestures, or a count of zero after the second would prove
    // nothing. Clearing the counter separates the two loads.
    host.gestures = 0;
    processor.loadFactoryPreset (35);
    EXPECT_EQ (host.gestures, 0);
}

TEST (FactoryPresets, ModifiedMarkFollowsTheSettings)
{
    HalyardProcessor processor;
    EXPECT_FALSE (processor.isPresetModified()) << "no preset loaded yet";

    processor.loadFactoryPreset (22);
    auto& lowcut = parameter (processor, "lowcut");
    const auto loaded = lowcut.getValue();

    // The comparison allows a small normalised difference: 0.00005 passes as unchanged and 0.0002
    // does not, so the limit lies between them.
    lowcut.setValueNotifyingHost (loaded + 5.0e-5f);
    EXPECT_FALSE (processor.isPresetModified());
    lowcut.setValueNotifyingHost (loaded + 2.0e-4f);
    EXPECT_TRUE (processor.isPresetModified());
    // Going back to the loaded value clears the mark, so it comes from comparing values and does
    // not stay set after an edit.
    lowcut.setValueNotifyingHost (loaded);
    EXPECT_FALSE (processor.isPresetModified());

    // Neither switch belongs to what a preset sets, so changing them must not count as an edit.
    set (processor, "wetonly", 1);
    set (processor, "bypass", 1);
    EXPECT_FALSE (processor.isPresetModified());
}

TEST (FactoryPresets, AreFoundByExactNameAndOnlyWithoutAPresetFile)
{
    HalyardProcessor processor;
    EXPECT_EQ (processor.getFactoryPresetIndex(), 0) << "an absent name reads Default";

    auto& state = processor.parameters.state;
    // The name is written straight into the state, without loading anything, so the index is shown
    // to follow the stored name and not the parameter values.
    state.setProperty (halyard::property::preset, "vocal classic", nullptr);
    EXPECT_EQ (processor.getFactoryPresetIndex(), -1);
    state.setProperty (halyard::property::preset, "Vocal Classic", nullptr);
    EXPECT_EQ (processor.getFactoryPresetIndex(), 1);
    // The name still matches row 1, but a stored file path marks the preset as the user's own,
    // even when it shares a factory name.
    state.setProperty (halyard::property::presetFile, "/presets/Vocal Classic.tapreset", nullptr);
    EXPECT_EQ (processor.getFactoryPresetIndex(), -1);
}

TEST (FactoryPresets, IndexOutsideTheTableChangesNothing)
{
    HalyardProcessor processor;
    scramble (processor);
    const auto before = processor.makeUndoSnapshot();

    processor.loadFactoryPreset (-1);
    processor.loadFactoryPreset (43);

    EXPECT_TRUE (processor.makeUndoSnapshot() == before);
    // The name property was absent before the calls, and a refused index must not create it, not
    // even with an empty value.
    EXPECT_FALSE (processor.parameters.state.hasProperty (halyard::property::preset));
}

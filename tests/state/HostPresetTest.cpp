// Presets chosen from the host's own preset list: they act as the preset menu does.

#include "StateRig.h"

#include "state/FactoryPresets.h"
#include "state/HostPresets.h"
#include "state/StateProperties.h"

using namespace halyard::test;

namespace
{
// Makes the block a host would hand back for one factory preset: a temporary processor loads the
// preset, and its slot parameters are written under the name from the table. The index must lie
// inside the table, since it is used unchecked.
juce::MemoryBlock hostPresetOf (int index)
{
    HalyardProcessor source;
    source.loadFactoryPreset (index);
    juce::MemoryBlock block;
    halyard::writeHostPresetBlock (halyard::factoryPresets[static_cast<size_t> (index)].name, halyard::findSlotParameters (source), block);
    return block;
}

std::vector<float> slotValues (HalyardProcessor& processor) { return processor.captureSlotSettings().values; }

// Settings away from every preset's: another program, decay and cut, and another preset's name.
void giveOwnSettings (HalyardProcessor& processor)
{
    // The load comes first because it sets the name and all the slot values but "wetonly". The two
    // changes after it then move the values away from that preset too.
    processor.loadFactoryPreset (29);
    set (processor, "time", 3);
    set (processor, "lowcut", 900);
}
} // namespace

TEST (HostPresets, EachSetsTheSameValuesAndNameAsThePresetMenu)
{
    for (int index = 0; index < static_cast<int> (halyard::factoryPresets.size()); ++index)
    {
        HalyardProcessor fromMenu, fromHost;
        fromMenu.loadFactoryPreset (index);
        // Both the values and the name start out different from a fresh instance, so a restore
        // that skipped a parameter would not match the menu's result by chance.
        giveOwnSettings (fromHost);

        restore (fromHost, hostPresetOf (index));

        const auto* name = halyard::factoryPresets[static_cast<size_t> (index)].name;
        // The values are compared without a tolerance: the trip through the block must give
        // exactly the floats that the menu gives.
        EXPECT_EQ (slotValues (fromHost), slotValues (fromMenu)) << name;
        EXPECT_EQ (fromHost.getPresetName(), name);
        EXPECT_EQ (fromHost.getFactoryPresetIndex(), index);
        EXPECT_FALSE (fromHost.isPresetModified()) << name;
    }
}

TEST (HostPresets, KeepWetOnlyTheLockedMixAndTheOtherSlotAndAreOneUndoStep)
{
    HalyardProcessor processor;
    giveOwnSettings (processor);
    // The copy is made before "wetonly" and the mix change, so the two slots differ and a restore
    // that wrote to the wrong one would show.
    processor.copyToOtherSlot();
    set (processor, "wetonly", 1);
    set (processor, "mix", 0.9f);
    processor.setMixLock (true);
    // The message loop runs here and again after the restore, so that any work left to it is done
    // before settings are noted or compared.
    runMessageLoop();
    const auto before = processor.captureSlotSettings();
    const auto otherBefore = processor.getOtherSlot();

    restore (processor, hostPresetOf (1));
    runMessageLoop();

    EXPECT_EQ (realValue (processor, "time"), 8.0f);
    EXPECT_EQ (realValue (processor, "wetonly"), 1.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "mix"), 0.9f);
    // The host preset replaces the active slot's settings, and the slot that is not active keeps
    // its values.
    EXPECT_EQ (processor.getOtherSlot().values, otherBefore.values);
    EXPECT_EQ (processor.getActiveSlot(), 0);
    EXPECT_FALSE (processor.isPresetModified());

    ASSERT_TRUE (processor.canUndo());
    // A single undo has to bring back every slot value together with the name. If the restore had
    // made several steps, some values would still be the preset's.
    processor.undo();
    EXPECT_EQ (processor.captureSlotSettings().values, before.values);
    // The name is present because giveOwnSettings() loaded a preset. With an absent name the two
    // sides would differ, "Default" against an empty text.
    EXPECT_EQ (processor.getPresetName(), before.preset);
}

TEST (HostPresets, BlocksThatAreNotOneChangeNothing)
{
    const auto vocalClassic = hostPresetOf (1);
    // The valid block is decoded once, so that each case can spoil one detail of a block that is
    // otherwise accepted.
    const auto valid = juce::AudioProcessor::getXmlFromBinary (vocalClassic.getData(), static_cast<int> (vocalClassic.getSize()));
    ASSERT_NE (valid, nullptr);

    const std::vector<std::pair<const char*, std::function<void (juce::XmlElement&)>>> damages {
        { "another product", [] (juce::XmlElement& xml) { xml.setAttribute ("product", "velmora"); } },
        { "no name", [] (juce::XmlElement& xml) { xml.removeAttribute ("name"); } },
        { "another root", [] (juce::XmlElement& xml) { xml.setTagName ("OtherPreset"); } },
    };
    for (const auto& [what, damage] : damages)
    {
        HalyardProcessor processor;
        giveOwnSettings (processor);
        const auto before = stateOf (processor);

        // Works on a copy, so one case's damage does not carry over into the next.
        juce::XmlElement damaged (*valid);
        damage (damaged);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (damaged, block);
        restore (processor, block);

        // Comparing the whole saved state covers both slots, the names and the switches as well as
        // the parameters.
        EXPECT_EQ (stateOf (processor), before) << what;
    }
}

// An LV2 host learns the plug-in's values only from the wrapper's reports of changed parameters.

#include "StateRig.h"

using namespace halyard::test;

namespace
{
std::unique_ptr<HalyardProcessor> makeProcessorFor (juce::AudioProcessor::WrapperType wrapper)
{
    // The framework's base constructor reads this type, so it has to be set before the processor
    // is made. It is put back to undefined afterwards, or processors made later by other tests
    // could take themselves for the same wrapper's.
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<HalyardProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// The indices run from 0 to one less than the number of parameters, in host order, to compare with
// the set a ChangeCounter collects.
std::set<int> everyIndex (const juce::AudioProcessor& processor)
{
    std::set<int> indices;
    for (int i = 0; i < processor.getParameters().size(); ++i)
        indices.insert (i);
    return indices;
}
} // namespace

TEST (Lv2Values, APreparedOrRestoredInstanceReportsEveryValueToAnLv2HostOnly)
{
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_LV2, juce::AudioProcessor::wrapperType_VST3 })
    {
        const auto isLv2 = wrapper == juce::AudioProcessor::wrapperType_LV2;
        const auto processor = makeProcessorFor (wrapper);
        // The state comes from the same processor, so restoring it alters no value. Reports seen
        // below are therefore made on purpose and do not come from changed values.
        const auto saved = stateOf (*processor);

        ChangeCounter prepared (*processor);
        processor->prepareToPlay (48000.0, 512);
        EXPECT_EQ (prepared.changed, isLv2 ? everyIndex (*processor) : std::set<int> {});

        // A second counter starts with an empty set, so reports from preparing cannot stand in for
        // missing ones from restoring.
        ChangeCounter restored (*processor);
        restore (*processor, saved);
        EXPECT_EQ (restored.changed, isLv2 ? everyIndex (*processor) : std::set<int> {});
        // The values are reported without gestures, so the host does not take them for a user
        // moving controls.
        EXPECT_EQ (restored.gestures, 0);
    }
}

TEST (Lv2Values, ABlockThatCannotBeReadReportsNothing)
{
    const auto processor = makeProcessorFor (juce::AudioProcessor::wrapperType_LV2);
    ChangeCounter counter (*processor);
    // sizeof counts the closing zero too, so the block is 12 bytes long.
    const char garbage[] = "not a state";
    processor->setStateInformation (garbage, sizeof (garbage));
    // The report follows a successful read. A refused block leaves the values as they were, so
    // there is nothing new to tell even an LV2 host.
    EXPECT_TRUE (counter.changed.empty());
}

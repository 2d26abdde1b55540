/*
 * Keeps a local copy of the plug-in's parameters that can be changed here and then handed over as
 * one state block. Call readFrom before writeTo: it fills both the parameters and the saved slots
 * from which writeTo builds the block.
 */
#include "render/ParameterModel.h"

#include "processor/ParameterTreeHost.h"
#include "render/PluginHost.h"
#include "render/RenderError.h"

namespace render
{
struct ParameterModel::Holder : halyard::ParameterTreeHost
{
};

// The slots are looked up in the holder, so it must be declared before them in the class.
ParameterModel::ParameterModel() : holder (std::make_unique<Holder>()), slots (halyard::findSlotParameters (*holder)) {}

// Defined here because unique_ptr needs the complete Holder to delete it.
ParameterModel::~ParameterModel() = default;

const juce::Array<juce::AudioProcessorParameter*>& ParameterModel::all() const { return holder->getParameters(); }

juce::RangedAudioParameter* ParameterModel::find (const juce::String& id) const { return holder->parameters.getParameter (id); }

juce::ValueTree& ParameterModel::tree() { return holder->parameters.state; }

void ParameterModel::readFrom (juce::AudioPluginInstance& plugin)
{
    const auto block = componentState (plugin);
    const auto restored = halyard::restoreStateBlock (block.getData(), static_cast<int> (block.getSize()), holder->parameters, slots);
    if (! restored)
        throw RenderError (Failure::plugin, "the plug-in's saved state is not one this tool reads; is it another version of Velmora?");
    // Reached only on success, so a failed read leaves the earlier slots in place.
    savedSlots = *restored;
}

void ParameterModel::writeTo (juce::AudioPluginInstance& plugin) const
{
    juce::MemoryBlock block;
    halyard::writeStateBlock (holder->parameters.copyState(), halyard::makeOtherSlotTree (slots, savedSlots.otherSlot, savedSlots.activeSlot), block);
    setComponentState (plugin, block);
}
} // namespace render

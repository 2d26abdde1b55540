#include "state/StateBlock.h"

#include "state/XmlInput.h"

#include <cmath>

namespace halyard
{
namespace
{
    const juce::Identifier otherSlotTag { "ABOTHER" };
    const juce::Identifier parameterTag { "PARAM" };
    const juce::Identifier idAttribute { "id" };
    const juce::Identifier valueAttribute { "value" };
    const juce::Identifier slotAttribute { "slot" };
    const juce::Identifier presetAttribute { "preset" };
    const juce::Identifier presetFileAttribute { "presetFile" };

    // Tag names compare exactly, as the parameter tree's types do.
    bool isNamed (const juce::XmlElement& element, const juce::Identifier& tag) { return element.getTagName() == tag.toString(); }

    float defaultRealValue (const juce::RangedAudioParameter& parameter)
    {
        return parameter.convertFrom0to1 (parameter.getDefaultValue());
    }

    // The real value a parameter set to this normalised value hands its listeners, and so the one a
    // saved state holds: the framework converts to real, back to normalised and again to real.
    float heldValue (const juce::RangedAudioParameter& parameter, float normalised)
    {
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)));
    }

    // The normalised value that gives exactly this real value through realOf, where one lies within a
    // few steps of the range's own conversion: on skewed ranges the conversions do not always invert
    // each other, and a saved value must come back as it was saved.
    template <typename RealOf>
    float exactNormalised (const juce::RangedAudioParameter& parameter, float value, RealOf&& realOf)
    {
        const auto estimate = parameter.convertTo0to1 (value);
        auto below = estimate, above = estimate;
        for (int step = 0; step < 8; ++step)
        {
            if (realOf (parameter, below) == value)
                return below;
            if (realOf (parameter, above) == value)
                return above;
            below = std::nextafter (below, 0.0f);
            above = std::nextafter (above, 1.0f);
        }
        return estimate;
    }

    // The other slot keeps normalised values and is written through the plain conversion.
    float realOfSlotValue (const juce::RangedAudioParameter& parameter, float normalised)
    {
        return parameter.convertFrom0to1 (normalised);
    }

    template <typename Visit>
    void forEachParameter (const juce::AudioProcessor& processor, Visit&& visit)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                visit (*ranged);
    }

    juce::RangedAudioParameter* parameterWithId (const juce::AudioProcessor& processor, const juce::String& id)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
                return ranged;
        return nullptr;
    }

    // The framework's tree binds a parameter to the last child that carries its identifier,
    // whatever the child's tag.
    juce::XmlElement* boundElement (const juce::XmlElement& root, const juce::String& id)
    {
        juce::XmlElement* bound = nullptr;
        for (auto* child : root.getChildIterator())
            if (child->getStringAttribute (idAttribute) == id)
                bound = child;
        return bound;
    }

    // The framework's tree keeps a parameter that the block leaves out at the value it had, and
    // sets one from a value that is not finite; each takes its default here, as does a child that
    // names a parameter but has no value.
    void giveEveryParameterASoundValue (juce::XmlElement& root, const juce::AudioProcessor& processor)
    {
        for (auto* child : root.getChildIterator())
            if (const auto* parameter = parameterWithId (processor, child->getStringAttribute (idAttribute)))
                if (! child->hasAttribute (valueAttribute) || ! std::isfinite (child->getDoubleAttribute (valueAttribute)))
                    child->setAttribute (valueAttribute, static_cast<double> (defaultRealValue (*parameter)));

        forEachParameter (processor, [&root] (juce::RangedAudioParameter& parameter) {
            if (boundElement (root, parameter.paramID) != nullptr)
                return;
            auto* element = root.createNewChildElement (parameterTag.toString());
            element->setAttribute (idAttribute, parameter.paramID);
            element->setAttribute (valueAttribute, static_cast<double> (defaultRealValue (parameter)));
        });
    }

    // The framework's tree sets each parameter through the range's own conversion.
    void setExactValuesFrom (const juce::XmlElement& root, const juce::AudioProcessor& processor)
    {
        forEachParameter (processor, [&root] (juce::RangedAudioParameter& parameter) {
            const auto value = static_cast<float> (boundElement (root, parameter.paramID)->getDoubleAttribute (valueAttribute));
            const auto normalised = exactNormalised (parameter, value, heldValue);
            if (parameter.getValue() != normalised)
                parameter.setValueNotifyingHost (normalised);
        });
    }

    float slotValueFrom (const juce::XmlElement& otherSlotElement, const juce::RangedAudioParameter& parameter)
    {
        const auto* element = otherSlotElement.getChildByAttribute (idAttribute.toString(), parameter.paramID);
        if (element == nullptr || ! element->hasAttribute (valueAttribute))
            return parameter.getDefaultValue();

        const auto value = element->getDoubleAttribute (valueAttribute);
        return std::isfinite (value) ? exactNormalised (parameter, static_cast<float> (value), realOfSlotValue)
                                      : parameter.getDefaultValue();
    }

    RestoredSlots readOtherSlot (const juce::XmlElement* otherSlotElement, RestoredSlots restored, const SlotParameters& parameters)
    {
        if (otherSlotElement == nullptr)
            return restored;

        restored.activeSlot = otherSlotElement->getStringAttribute (slotAttribute).getIntValue() == 1 ? 1 : 0;
        restored.otherSlot.preset = otherSlotElement->getStringAttribute (presetAttribute);
        restored.otherSlot.presetFile = otherSlotElement->getStringAttribute (presetFileAttribute);
        for (size_t i = 0; i < parameters.size(); ++i)
            restored.otherSlot.values[i] = slotValueFrom (*otherSlotElement, *parameters[i]);
        return restored;
    }
} // namespace

juce::ValueTree makeOtherSlotTree (const SlotParameters& parameters, const SlotSettings& other, int activeSlot)
{
    juce::ValueTree tree (otherSlotTag);
    tree.setProperty (slotAttribute, activeSlot, nullptr);
    tree.setProperty (presetAttribute, other.preset, nullptr);
    tree.setProperty (presetFileAttribute, other.presetFile, nullptr);

    for (size_t i = 0; i < std::min (other.values.size(), parameters.size()); ++i)
    {
        juce::ValueTree element (parameterTag);
        element.setProperty (idAttribute, parameters[i]->paramID, nullptr);
        element.setProperty (valueAttribute, static_cast<double> (parameters[i]->convertFrom0to1 (other.values[i])), nullptr);
        tree.appendChild (element, nullptr);
    }
    return tree;
}

void writeStateBlock (juce::ValueTree state, const juce::ValueTree& otherSlotTree, juce::MemoryBlock& destination)
{
    for (auto stale = state.getChildWithName (otherSlotTag); stale.isValid(); stale = state.getChildWithName (otherSlotTag))
        state.removeChild (stale, nullptr);

    state.appendChild (otherSlotTree, nullptr);
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

std::optional<RestoredSlots> restoreStateBlock (const void* data,
                                                int sizeInBytes,
                                                juce::AudioProcessorValueTreeState& tree,
                                                const SlotParameters& parameters)
{
    auto xml = xmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (tree.state.getType().toString()))
        return std::nullopt;

    // Keeps the tree's own type when the block spells it in other letter case.
    xml->setTagName (tree.state.getType().toString());

    std::unique_ptr<juce::XmlElement> otherSlotElement;
    for (auto* child : xml->getChildIterator())
    {
        if (isNamed (*child, otherSlotTag))
        {
            xml->removeChildElement (child, false);
            otherSlotElement.reset (child);
            break;
        }
    }

    giveEveryParameterASoundValue (*xml, tree.processor);
    tree.replaceState (juce::ValueTree::fromXml (*xml));
    setExactValuesFrom (*xml, tree.processor);

    const RestoredSlots restored { captureSlotSettings (parameters, tree.state), 0 };
    return readOtherSlot (otherSlotElement.get(), restored, parameters);
}
} // namespace halyard

#include "render/ParameterModel.h"

#include "processor/ParameterTreeHost.h"
#include "render/RenderError.h"

namespace render
{
struct ParameterModel::Holder : halyard::ParameterTreeHost
{
};

namespace
{
    juce::AudioProcessorParameter& hostedTwin (juce::AudioPluginInstance& plugin, const juce::AudioProcessorParameter& parameter)
    {
        const auto name = parameter.getName (256);
        for (auto* hosted : plugin.getParameters())
            if (hosted->getName (256) == name)
                return *hosted;
        throw RenderError (Failure::plugin, ("the plug-in has no parameter \"" + name + "\"; is it another version of Velmora?").toStdString());
    }
} // namespace

ParameterModel::ParameterModel() : holder (std::make_unique<Holder>()), slots (halyard::findSlotParameters (*holder)) {}

ParameterModel::~ParameterModel() = default;

const juce::Array<juce::AudioProcessorParameter*>& ParameterModel::all() const { return holder->getParameters(); }

juce::RangedAudioParameter* ParameterModel::find (const juce::String& id) const { return holder->parameters.getParameter (id); }

juce::ValueTree& ParameterModel::tree() { return holder->parameters.state; }

void ParameterModel::readFrom (juce::AudioPluginInstance& plugin)
{
    for (auto* parameter : all())
        parameter->setValue (hostedTwin (plugin, *parameter).getValue());
}

void ParameterModel::writeTo (juce::AudioPluginInstance& plugin) const
{
    for (auto* parameter : all())
    {
        auto& hosted = hostedTwin (plugin, *parameter);
        if (hosted.getValue() != parameter->getValue())
            hosted.setValueNotifyingHost (parameter->getValue());
    }
}
} // namespace render

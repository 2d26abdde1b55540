#include "render/ParameterModel.h"

#include "processor/ParameterLayout.h"
#include "render/RenderError.h"

namespace render
{
struct ParameterModel::Holder : juce::AudioProcessor
{
    juce::AudioProcessorValueTreeState state { *this, nullptr, "Halyard", halyard::createParameterLayout() };

    const juce::String getName() const override { return "Velmora"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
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

juce::RangedAudioParameter* ParameterModel::find (const juce::String& id) const { return holder->state.getParameter (id); }

juce::ValueTree& ParameterModel::tree() { return holder->state.state; }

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

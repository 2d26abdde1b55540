#include "processor/HalyardProcessor.h"

#include "processor/ParameterLayout.h"

HalyardProcessor::HalyardProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Halyard", halyard::createParameterLayout())
{
    bypass = dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter ("bypass"));
}

HalyardProcessor::~HalyardProcessor() = default;

const juce::String HalyardProcessor::getName() const { return "Velmora"; }

void HalyardProcessor::prepareToPlay (double, int) {}

void HalyardProcessor::releaseResources() {}

void HalyardProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom (channel, 0, buffer, 0, 0, buffer.getNumSamples());
}

void HalyardProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer, midi);
}

double HalyardProcessor::getTailLengthSeconds() const { return 40.0; }

bool HalyardProcessor::acceptsMidi() const { return false; }

bool HalyardProcessor::producesMidi() const { return false; }

void HalyardProcessor::reset() {}

juce::AudioProcessorParameter* HalyardProcessor::getBypassParameter() const { return bypass; }

juce::AudioProcessorEditor* HalyardProcessor::createEditor() { return new juce::GenericAudioProcessorEditor (*this); }

bool HalyardProcessor::hasEditor() const { return true; }

// The one unnamed program is not published as a list: the framework's VST3 wrapper would offer
// hosts a program list as soon as a program is reported, and a list whose only entry has no
// name is invalid.
int HalyardProcessor::getNumPrograms() { return 0; }

int HalyardProcessor::getCurrentProgram() { return 0; }

void HalyardProcessor::setCurrentProgram (int) {}

const juce::String HalyardProcessor::getProgramName (int) { return {}; }

void HalyardProcessor::changeProgramName (int, const juce::String&) {}

void HalyardProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void HalyardProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes); xml != nullptr && xml->hasTagName (parameters.state.getType()))
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

bool HalyardProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    return (input == mono && output == mono) || (input == stereo && output == stereo) || (input == mono && output == stereo);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new HalyardProcessor(); }

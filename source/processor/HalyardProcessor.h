#pragma once

#include "machine/Machine.h"
#include "processor/DualStage.h"
#include "processor/SignalChain.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

class HalyardProcessor : public juce::AudioProcessor
{
public:
    HalyardProcessor();
    ~HalyardProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState parameters;

    // Meters for the editor: the largest converter input (1 = clipping) and output peak since the
    // editor last took them (it exchanges them with 0), and a count of clip events that only grows.
    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputPeak { 0.0f };
    std::atomic<int32_t> clipCount { 0 };

private:
    struct LeverHandles
    {
        std::atomic<float>* program;
        std::atomic<float>* time;
        std::atomic<float>* lf;
        std::atomic<float>* hf;
        std::atomic<float>* predelay;
        std::atomic<float>* ldelay;
        std::atomic<float>* rdelay;
        std::atomic<float>* phase;
        std::atomic<float>* chorus;
        std::atomic<float>* echo;
    };

    void runBlock (juce::AudioBuffer<float>& buffer, bool active) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, float& peak) noexcept;
    void passSamplesThrough (juce::AudioBuffer<float>& buffer, float& peak) noexcept;
    halyard::StereoSample delayedDry (float left, float right) noexcept;
    void publishMeters (float peak) noexcept;

    LeverHandles leverHandles (const juce::String& suffix) const;
    halyard::MachineSettings machine1Settings (bool active) const noexcept;
    halyard::MachineSettings machine2Settings (const halyard::MachineSettings& settings1) const noexcept;
    halyard::ChainSettings chainSettings() const noexcept;
    halyard::DualStage::Controls dualControls() const noexcept;
    double hostTempo() const noexcept;

    halyard::Machine machine1, machine2;
    halyard::MachineSettings lastSettings2;
    halyard::DualStage dual;
    bool passThrough = false;
    double sampleRate = 48000.0;
    halyard::SignalChain chain;
    halyard::MachineSettings lastSettings1;
    int numInputs = 0, numOutputs = 0;
    int latencySamples = 0;
    int dryWriteIndex = 0;
    std::vector<float> dryLineL, dryLineR;

    LeverHandles levers1, levers2;
    std::atomic<float>* outputs;
    std::atomic<float>* mix;
    std::atomic<float>* wetonly;
    std::atomic<float>* noise;
    std::atomic<float>* duck;
    std::atomic<float>* lowcut;
    std::atomic<float>* highcut;
    std::atomic<float>* preplus;
    std::atomic<float>* presync;
    std::atomic<float>* prenote;
    std::atomic<float>* width;
    std::atomic<float>* dualOn;
    std::atomic<float>* routing;
    std::atomic<float>* balance;

    std::atomic<bool> resetRequested { false };
    juce::AudioParameterBool* bypass = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalyardProcessor)
};

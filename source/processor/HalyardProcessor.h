#pragma once

#include "processor/Effect.h"
#include "state/DeferredCall.h"
#include "state/HostPresets.h"
#include "state/PresetValues.h"
#include "state/UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class HalyardProcessor : public juce::AudioProcessor, public juce::AudioProcessorListener
{
public:
    using Later = halyard::DeferredCall;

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

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    // Tree properties kept beside the parameters.
    juce::String getPresetName() const;
    juce::String getPresetFile() const;
    bool getMixLock() const;
    void setMixLock (bool locked);

    // Settings slots: the active one lives in the parameters, the other one here.
    halyard::SlotSettings captureSlotSettings() const;
    halyard::SlotSettings getOtherSlot() const;
    int getActiveSlot() const noexcept { return activeSlot.load(); }
    void selectSlot (int slot);
    void copyToOtherSlot();

    // Factory presets and user preset files.
    void applyPresetValues (const halyard::PresetValueMap& values, const juce::String& name, const juce::String& file);
    void loadFactoryPreset (int index);
    int getFactoryPresetIndex() const;
    halyard::PresetValueMap getReferenceValues() const;
    bool isPresetModified() const;
    bool loadPresetFile (const juce::File& file);
    bool savePresetFile (const juce::File& file);
    static juce::File getPresetsFolder();
    static juce::Array<juce::File> findUserPresets();

    // Undo history of gestures, preset loads, slot switches and COPY.
    void undo();
    void redo();
    bool canUndo();
    bool canRedo();
    void flushPendingUndo();
    void resetHistoryIfPending();
    halyard::UndoSnapshot makeUndoSnapshot() const;
    void pushUndoSnapshot();
    void applyUndoSnapshot (const halyard::UndoSnapshot& snapshot);
    bool isUndoTracked (int parameterIndex) const;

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
    void publishMeters (const halyard::EffectMeters& meters) noexcept;

    bool restoreState (const void* data, int sizeInBytes);
    void loadHostPreset (const halyard::HostPreset& preset);
    void announceValuesToLv2Host();

    LeverHandles leverHandles (const juce::String& suffix) const;
    halyard::EffectSettings effectSettings (bool active) const noexcept;
    halyard::MachineSettings machine1Settings (bool active) const noexcept;
    halyard::MachineSettings machine2Settings (const halyard::MachineSettings& settings1) const noexcept;
    halyard::ChainSettings chainSettings() const noexcept;
    halyard::DualStage::Controls dualControls() const noexcept;
    double hostTempo() const noexcept;

    halyard::Effect effect;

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

    halyard::PresetValueMap presetReference;
    const halyard::SlotParameters slotParameters;
    halyard::SlotSettings otherSlot;
    std::atomic<int> activeSlot { 0 };
    juce::CriticalSection slotLock;
    halyard::UndoHistory undoHistory;
    bool gestureActive = false;
    bool applyingSnapshot = false;
    std::atomic<bool> historyResetPending { false };
    Later later;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalyardProcessor)
};

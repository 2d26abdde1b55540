/*
 * Declares the plugin object that ties the host, the editor and the audio effect together. The
 * host's calls arrive through the overridden framework methods, while the editor reads meters and
 * parameters directly and reaches slots, presets and undo through thin forwards to the session.
 * Parameter values flow one way into audio: atomic handles are read for each block, packed into
 * settings structures and passed to the effect. Members are built in the order they are declared,
 * so the parameters must stay ahead of the handles and the session that use them.
 */
#pragma once

#include "processor/Effect.h"
#include "state/Session.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class HalyardProcessor : public juce::AudioProcessor
{
public:
    HalyardProcessor();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // Overrides the default bypass so that bypassed blocks also pass through the effect.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    // May be called while audio runs; it only raises resetRequested.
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

    // The slots, presets and undo history of the session.
    juce::String getPresetName() const { return session.getPresetName(); }
    // From here to makeUndoSnapshot the calls keep no state of their own, apart from the two
    // static functions, which need no instance.
    juce::String getPresetFile() const { return session.getPresetFile(); }
    bool getMixLock() const { return session.getMixLock(); }
    void setMixLock (bool locked) { session.setMixLock (locked); }
    halyard::SlotSettings captureSlotSettings() const { return session.captureSlotSettings(); }
    halyard::SlotSettings getOtherSlot() const { return session.getOtherSlot(); }
    int getActiveSlot() const noexcept { return session.getActiveSlot(); }
    void selectSlot (int slot) { session.selectSlot (slot); }
    void copyToOtherSlot() { session.copyToOtherSlot(); }
    void loadFactoryPreset (int index) { session.loadFactoryPreset (index); }
    int getFactoryPresetIndex() const { return session.getFactoryPresetIndex(); }
    halyard::PresetValueMap getReferenceValues() const { return session.getReferenceValues(); }
    bool isPresetModified() const { return session.isPresetModified(); }
    bool loadPresetFile (const juce::File& file) { return session.loadPresetFile (file); }
    bool savePresetFile (const juce::File& file) { return session.savePresetFile (file); }
    static juce::File getPresetsFolder();
    static juce::Array<juce::File> findUserPresets();
    void undo() { session.undo(); }
    void redo() { session.redo(); }
    bool canUndo() const { return session.canUndo(); }
    bool canRedo() const { return session.canRedo(); }
    halyard::UndoSnapshot makeUndoSnapshot() const { return session.makeUndoSnapshot(); }

    // Must stay the first data member: the handles below point at values it owns, and the session
    // is constructed from it.
    juce::AudioProcessorValueTreeState parameters;

    // Meters for the editor: the largest converter input (1 = clipping) and output peak since the
    // editor last took them (it exchanges them with 0), and a count of clip events that only grows.
    std::atomic<float> inputLevel { 0.0f };
    // Raised through a compare-and-exchange loop, so a peak stays until the editor takes it, even
    // if many blocks pass between two readings.
    std::atomic<float> outputPeak { 0.0f };
    // Never set back to 0 here, so a reader detects new clips by comparing with the count it saw
    // last.
    std::atomic<int32_t> clipCount { 0 };

private:
    // The raw values of one machine's ten levers. leverHandles fills the fields by position, so
    // reordering them here without changing it there would silently swap levers.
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

    // Shared body of both processing entries; active is false for a bypassed block.
    void runBlock (juce::AudioBuffer<float>& buffer, bool active) noexcept;
    void publishMeters (const halyard::EffectMeters& meters) noexcept;

    void announceValuesToLv2Host();

    // An empty suffix gives the first machine's levers, "2" the second's.
    LeverHandles leverHandles (const juce::String& suffix) const;
    halyard::EffectSettings effectSettings (bool active) const noexcept;
    halyard::MachineSettings machine1Settings (bool active) const noexcept;
    // Takes the first machine's settings because everything but the levers is common to both.
    halyard::MachineSettings machine2Settings (const halyard::MachineSettings& settings1) const noexcept;
    halyard::ChainSettings chainSettings() const noexcept;
    halyard::DualStage::Controls dualControls() const noexcept;
    double hostTempo() const noexcept;

    halyard::Effect effect;

    // The pointers belong to parameters and stay valid as long as it lives. They give values in
    // the parameter's own units, not scaled to 0 to 1.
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

    // Set by reset and cleared by the audio thread when it resets the effect.
    std::atomic<bool> resetRequested { false };
    // The blocks use this without a null check, so the layout must define a switch under the
    // bypass identifier.
    juce::AudioParameterBool* bypass = nullptr;

    // Declared after parameters, so it is also destroyed before them.
    halyard::Session session { parameters };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalyardProcessor)
};

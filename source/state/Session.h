#pragma once

#include "state/DeferredCall.h"
#include "state/HostPresets.h"
#include "state/PresetValues.h"
#include "state/StateBlock.h"
#include "state/UndoHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace halyard
{
// What the user does with the settings besides turning them: the two slots, the preset the
// active one came from, and the undo history of gestures, preset loads, slot switches and COPY.
// Everything runs on the message thread but the host's state calls, against which the slot lock
// guards the other slot.
class Session : private juce::AudioProcessorListener
{
public:
    // Listens to the gestures of the parameters' processor from now on.
    explicit Session (juce::AudioProcessorValueTreeState& parameters);
    ~Session() override;

    // Tree properties kept beside the parameters.
    juce::String getPresetName() const;
    juce::String getPresetFile() const;
    bool getMixLock() const;
    void setMixLock (bool locked);

    // Settings slots: the active one lives in the parameters, the other one here.
    const SlotParameters& getSlotParameters() const noexcept { return slotParameters; }
    SlotSettings captureSlotSettings() const;
    SlotSettings getOtherSlot() const;
    int getActiveSlot() const noexcept { return activeSlot.load(); }
    void selectSlot (int slot);
    void copyToOtherSlot();

    // The other slot as a project keeps it, and the slots of a restored project, after which the
    // history starts afresh.
    juce::ValueTree makeOtherSlotTree() const;
    void restoreSlots (const RestoredSlots& restored);

    // Factory presets, user preset files and presets from the host's own list.
    void loadFactoryPreset (int index);
    int getFactoryPresetIndex() const;
    PresetValueMap getReferenceValues() const;
    bool isPresetModified() const;
    bool loadPresetFile (const juce::File& file);
    bool savePresetFile (const juce::File& file);
    void loadHostPreset (const HostPreset& preset);

    void undo();
    void redo();
    // What the buttons show, as if a step still waiting to be recorded had been recorded.
    bool canUndo() const;
    bool canRedo() const;
    UndoSnapshot makeUndoSnapshot() const;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    void applyPresetValues (const PresetValueMap& values, const juce::String& name, const juce::String& file);
    void flushPendingUndo();
    void resetHistoryIfPending();
    void pushUndoSnapshot();
    void applyUndoSnapshot (const UndoSnapshot& snapshot);
    bool isUndoTracked (int parameterIndex) const;

    juce::AudioProcessorValueTreeState& parameters;
    PresetValueMap presetReference;
    const SlotParameters slotParameters;
    SlotSettings otherSlot;
    std::atomic<int> activeSlot { 0 };
    juce::CriticalSection slotLock;
    UndoHistory undoHistory;
    bool gestureActive = false;
    bool applyingSnapshot = false;
    std::atomic<bool> historyResetPending { false };
    DeferredCall later;

    JUCE_DECLARE_NON_COPYABLE (Session)
};
} // namespace halyard

/*
 * Coordinates the two settings slots, the preset reference and the undo history around one set of
 * parameters. Undo steps come from gestures: the first begin records the settings before the
 * change, and a deferred call after the end records the settings that result. Slot switches and
 * copies record both sides directly. Switching, copying, undo and redo first flush a waiting step,
 * since entries would otherwise land out of order. Writes to the other slot and the active slot
 * number hold the slot lock.
 */
#include "state/Session.h"

#include "state/FactoryPresets.h"
#include "state/PresetFiles.h"
#include "state/StateProperties.h"

#include <algorithm>
#include <utility>

namespace halyard
{
// The other slot starts as a copy of the current settings. Capturing them reads parameters and
// slotParameters, so both must stay declared before otherSlot in the class.
Session::Session (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree),
      slotParameters (findSlotParameters (parameters.processor)),
      otherSlot (captureSlotSettings())
{
    later.callback = [this] {
        gestureActive = false;
        pushUndoSnapshot();
    };
    parameters.processor.addListener (this);
}

Session::~Session()
{
    // Removed first, so that no gesture end can trigger the deferred call again after it is
    // cancelled.
    parameters.processor.removeListener (this);
    later.cancelPendingUpdate();
}

juce::String Session::getPresetName() const { return parameters.state.getProperty (property::preset, "Default"); }

juce::String Session::getPresetFile() const { return parameters.state.getProperty (property::presetFile).toString(); }

bool Session::getMixLock() const { return parameters.state.getProperty (property::mixLock, false); }

void Session::setMixLock (bool locked) { parameters.state.setProperty (property::mixLock, locked, nullptr); }

SlotSettings Session::captureSlotSettings() const { return halyard::captureSlotSettings (slotParameters, parameters.state); }

SlotSettings Session::getOtherSlot() const
{
    const juce::ScopedLock lock (slotLock);
    return otherSlot;
}

void Session::selectSlot (int slot)
{
    flushPendingUndo();
    if ((slot != 0 && slot != 1) || slot == activeSlot.load())
        return;

    // Records edits that no gesture reported, so that undo can return to them. If slot 0 holds A
    // and the other slot B, selectSlot (1) then puts B into the parameters, A into the other slot
    // and 1 into activeSlot, and records that as the next entry.
    pushUndoSnapshot();
    UndoSnapshot switched;
    switched.current = getOtherSlot();
    switched.other = captureSlotSettings();
    switched.activeSlot = slot;
    applyUndoSnapshot (switched);
    pushUndoSnapshot();
}

void Session::copyToOtherSlot()
{
    flushPendingUndo();
    pushUndoSnapshot();
    {
        const juce::ScopedLock lock (slotLock);
        otherSlot = captureSlotSettings();
    }
    pushUndoSnapshot();
}

juce::ValueTree Session::makeOtherSlotTree() const
{
    // One lock covers both reads, so the slot number matches the settings written beside it.
    const juce::ScopedLock lock (slotLock);
    return halyard::makeOtherSlotTree (slotParameters, otherSlot, activeSlot.load());
}

void Session::restoreSlots (const RestoredSlots& restored)
{
    {
        const juce::ScopedLock lock (slotLock);
        otherSlot = restored.otherSlot;
        activeSlot.exchange (restored.activeSlot);
    }
    // Only a flag, because the history has no lock and the host may call from another thread. It
    // is raised last, so that the entry recorded after the reset already holds the restored slots.
    historyResetPending.exchange (true);
}

void Session::applyPresetValues (const PresetValueMap& values, const juce::String& name, const juce::String& file)
{
    halyard::applyPresetValues (slotParameters, parameters.state, values, name, file);
}

void Session::loadFactoryPreset (int index)
{
    if (index < 0 || index >= static_cast<int> (factoryPresets.size()))
        return;

    // Factory rows are parsed again whenever they are compared, so no stored reference is needed.
    presetReference.clear();
    applyPresetValues (parseFactoryPreset (index), factoryPresets[static_cast<size_t> (index)].name, {});
}

int Session::getFactoryPresetIndex() const { return getPresetFile().isEmpty() ? findFactoryPreset (getPresetName()) : -1; }

PresetValueMap Session::getReferenceValues() const
{
    const auto index = getFactoryPresetIndex();
    return index >= 0 ? parseFactoryPreset (index) : presetReference;
}

bool Session::isPresetModified() const
{
    // Without this check an empty reference would stand for the defaults, and a preset whose
    // values are unknown could show as modified.
    if (getFactoryPresetIndex() < 0 && presetReference.empty())
        return false;
    return differsFromPreset (slotParameters, getReferenceValues(), getMixLock());
}

bool Session::loadPresetFile (const juce::File& file)
{
    auto values = readPresetFile (file);
    if (! values)
        return false;

    // Reached only after a successful read, so a bad file changes nothing.
    presetReference = std::move (*values);
    applyPresetValues (presetReference, presetNameOf (file), file.getFullPathName());
    return true;
}

bool Session::savePresetFile (const juce::File& file)
{
    auto written = writePresetFile (file, slotParameters);
    if (! written)
        return false;

    presetReference = std::move (*written);
    parameters.state.setProperty (property::preset, presetNameOf (file), nullptr);
    parameters.state.setProperty (property::presetFile, file.getFullPathName(), nullptr);
    return true;
}

// A preset chosen from the host's own list acts as one chosen from the preset menu.
void Session::loadHostPreset (const HostPreset& preset)
{
    presetReference = preset.values;
    applyPresetValues (preset.values, preset.name, {});
}

void Session::undo()
{
    flushPendingUndo();
    pushUndoSnapshot();
    if (const auto* previous = undoHistory.stepBack())
        applyUndoSnapshot (UndoSnapshot (*previous));
}

void Session::redo()
{
    flushPendingUndo();
    // Resets without recording, because a new entry of changed settings would drop the ones redo
    // steps to.
    resetHistoryIfPending();
    if (const auto* next = undoHistory.stepForward())
        applyUndoSnapshot (UndoSnapshot (*next));
}

// A pending reset would empty the history, and a pending step record the present settings; the
// present settings are what undo returns from.
bool Session::canUndo() const
{
    if (historyResetPending.load())
        return false;
    if (undoHistory.hasEntryBefore())
        return true;
    return ! undoHistory.isEmpty() && ! (undoHistory.currentEntry() == makeUndoSnapshot());
}

// A pending step that records settings other than the current entry's drops the entries after it.
bool Session::canRedo() const
{
    if (historyResetPending.load() || ! undoHistory.hasEntryAfter())
        return false;
    return ! later.isUpdatePending() || undoHistory.currentEntry() == makeUndoSnapshot();
}

void Session::flushPendingUndo()
{
    if (! later.isUpdatePending())
        return;

    later.cancelPendingUpdate();
    gestureActive = false;
    pushUndoSnapshot();
}

void Session::resetHistoryIfPending()
{
    if (! historyResetPending.exchange (false))
        return;

    undoHistory.clear();
    gestureActive = false;
}

UndoSnapshot Session::makeUndoSnapshot() const
{
    UndoSnapshot snapshot;
    snapshot.current = captureSlotSettings();
    const juce::ScopedLock lock (slotLock);
    snapshot.other = otherSlot;
    snapshot.activeSlot = activeSlot.load();
    return snapshot;
}

void Session::pushUndoSnapshot()
{
    resetHistoryIfPending();
    undoHistory.record (makeUndoSnapshot());
}

void Session::applyUndoSnapshot (const UndoSnapshot& snapshot)
{
    // While set, the gestures below are not tracked, so stepping through the history adds no
    // entries to it.
    const auto wasApplying = std::exchange (applyingSnapshot, true);
    for (size_t i = 0; i < std::min (slotParameters.size(), snapshot.current.values.size()); ++i)
        setWithGesture (*slotParameters[i], snapshot.current.values[i]);
    parameters.state.setProperty (property::preset, snapshot.current.preset, nullptr);
    parameters.state.setProperty (property::presetFile, snapshot.current.presetFile, nullptr);
    applyingSnapshot = wasApplying;

    {
        const juce::ScopedLock lock (slotLock);
        otherSlot = snapshot.other;
        activeSlot.exchange (snapshot.activeSlot);
    }

    // The reference is read from disk again, not kept in the snapshot; if the file is gone it
    // becomes empty and the preset shows as unmodified.
    presetReference = snapshot.current.presetFile.isEmpty() ? PresetValueMap {}
                                                           : readPresetReference (juce::File (snapshot.current.presetFile));
}

bool Session::isUndoTracked (int parameterIndex) const
{
    if (applyingSnapshot)
        return false;

    // Gestures from other threads are ignored, as the history belongs to the message thread.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return false;

    const auto* parameter = parameters.processor.getParameters()[parameterIndex];
    return std::find (slotParameters.begin(), slotParameters.end(), parameter) != slotParameters.end();
}

void Session::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // gestureActive stays true until the deferred call runs, so a preset load that moves 20
    // parameters, each in its own gesture, records once before and once after them all.
    if (gestureActive || ! isUndoTracked (parameterIndex))
        return;

    flushPendingUndo();
    gestureActive = true;
    pushUndoSnapshot();
}

void Session::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (isUndoTracked (parameterIndex))
        later.triggerAsyncUpdate();
}
} // namespace halyard

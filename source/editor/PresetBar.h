#pragma once

#include "editor/Pill.h"
#include "editor/PresetBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class HalyardProcessor;

namespace hyui
{
// The top of the window: the preset box with its menu and file dialogs, the A and B slots,
// COPY, UNDO and REDO. Its controls are direct children of the window.
class PresetBar
{
public:
    using Placer = std::function<void (juce::Component&, juce::Rectangle<float>)>;

    explicit PresetBar (HalyardProcessor& processorToShow);

    void addTo (juce::Component& window);
    void setScale (float newScale);
    void layOut (const Placer& place);

    // Brings the slot lights, UNDO, REDO and the preset name into step with the processor.
    void refresh();

    void showPresetMenu();
    void presetMenuChosen (int itemId, const juce::Array<juce::File>& userFiles);
    void stepPreset (int step);
    void openSavePresetChooser();
    void openLoadPresetChooser();

private:
    void refreshPresetBox();
    static juce::File makePresetsFolder();

    HalyardProcessor& halyardProcessor;
    float scale = 1.0f;

    PresetBox presetBox;
    Pill slotAButton, slotBButton, copyButton, undoButton, redoButton;
    std::array<Pill*, 5> slotRow { &slotAButton, &slotBButton, &copyButton, &undoButton, &redoButton };

    std::unique_ptr<juce::FileChooser> presetChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBar)
    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};
} // namespace hyui

/*
 * Connects the top row of controls to the processor. Clicks, steps and menu choices go to the
 * processor and leave the display alone; refresh() reads the state back, so it has to be called
 * after changes for the row to stay right. The menu and the file dialogs run asynchronously and
 * may answer after the bar is gone, which is why their callbacks hold a weak reference. setScale()
 * only stores the factor, so a layout or repaint must follow.
 */
#include "editor/PresetBar.h"

#include "editor/ControlTable.h"
#include "editor/Layout.h"
#include "editor/PresetMenu.h"
#include "processor/HalyardProcessor.h"
#include "state/FactoryPresets.h"
#include "state/PresetFiles.h"

namespace hyui
{
PresetBar::PresetBar (HalyardProcessor& processorToShow) : halyardProcessor (processorToShow)
{
    // Controls, looks and layout rectangles are matched by index here and in layOut(), so the
    // order of slotRow must agree with both tables.
    for (size_t i = 0; i < slotRow.size(); ++i)
        controls::applyLook (*slotRow[i], controls::slotRow()[i]);
    for (auto* pill : { &copyButton, &undoButton, &redoButton })
        pill->neverLit = true;

    slotAButton.onClick = [this] { halyardProcessor.selectSlot (0); };
    slotBButton.onClick = [this] { halyardProcessor.selectSlot (1); };
    copyButton.onClick = [this] { halyardProcessor.copyToOtherSlot(); };
    undoButton.onClick = [this] { halyardProcessor.undo(); };
    redoButton.onClick = [this] { halyardProcessor.redo(); };

    presetBox.setTooltip (controls::presetBoxTooltip);
    presetBox.onStep = [this] (int step) { stepPreset (step); };
    presetBox.onOpenMenu = [this] { showPresetMenu(); };
    presetBox.setComponentID ("presetBox");
}

void PresetBar::addTo (juce::Component& window)
{
    for (auto* pill : slotRow)
        window.addAndMakeVisible (pill);
    window.addAndMakeVisible (presetBox);
}

void PresetBar::setScale (float newScale)
{
    scale = newScale;
    for (auto* pill : slotRow)
        pill->scale = scale;
    presetBox.scale = scale;
}

void PresetBar::layOut (const Placer& place)
{
    place (presetBox, layout::presetBox());
    for (size_t i = 0; i < slotRow.size(); ++i)
        place (*slotRow[i], layout::slotButtons()[i]);
}

void PresetBar::refresh()
{
    const auto slot = halyardProcessor.getActiveSlot();
    // No notification, so that following the processor is not taken for a user's change.
    slotAButton.setToggleState (slot == 0, juce::dontSendNotification);
    slotBButton.setToggleState (slot == 1, juce::dontSendNotification);

    undoButton.setEnabled (halyardProcessor.canUndo());
    redoButton.setEnabled (halyardProcessor.canRedo());

    refreshPresetBox();
}

void PresetBar::refreshPresetBox()
{
    const auto name = halyardProcessor.getPresetName();
    const auto modified = halyardProcessor.isPresetModified();
    // Plain fields do not repaint on assignment, and this check keeps regular refreshes from
    // redrawing an unchanged box.
    if (name == presetBox.name && modified == presetBox.modified)
        return;

    presetBox.name = name;
    presetBox.modified = modified;
    presetBox.repaint();
}

void PresetBar::showPresetMenu()
{
    const auto userFiles = HalyardProcessor::findUserPresets();
    auto menu = presetmenu::build ({ halyardProcessor.getFactoryPresetIndex(), halyardProcessor.getPresetFile() }, userFiles);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&presetBox)
                             .withMinimumWidth (presetBox.getWidth())
                             .withStandardItemHeight (juce::roundToInt (24.0f * scale));

    // The callback keeps its own copy of userFiles, so the chosen ID still points at the file that
    // was listed even if the folder changes while the menu is open.
    menu.showMenuAsync (options,
                        [bar = juce::WeakReference<PresetBar> (this), userFiles] (int result)
                        {
                            if (bar != nullptr)
                                bar->presetMenuChosen (result, userFiles);
                        });
}

void PresetBar::presetMenuChosen (int itemId, const juce::Array<juce::File>& userFiles)
{
    using namespace presetmenu;
    // A dismissed menu reports 0.
    if (itemId <= 0)
        return;

    // The fixed items and the user range are tested first because the last branch takes whatever
    // is left as a factory row: item 5 loads row 4, and firstUserItem + 2 loads userFiles[2].
    if (itemId == savePresetItem)
        openSavePresetChooser();
    else if (itemId == loadPresetItem)
        openLoadPresetChooser();
    else if (itemId == showFolderItem)
    {
        if (const auto folder = makePresetsFolder(); folder.isDirectory())
            folder.startAsProcess();
    }
    else if (itemId >= firstUserItem && itemId < firstUserItem + userFiles.size())
        halyardProcessor.loadPresetFile (userFiles[itemId - firstUserItem]);
    else
        halyardProcessor.loadFactoryPreset (itemId - 1);
}

void PresetBar::stepPreset (int step)
{
    const auto userFiles = HalyardProcessor::findUserPresets();
    const presetmenu::Current current { halyardProcessor.getFactoryPresetIndex(), halyardProcessor.getPresetFile() };
    // The position counts factory rows first and user files after them, so the same userFiles must
    // serve here and below: with 40 factory presets, position 42 is userFiles[2].
    const auto position = presetmenu::stepTarget (current, userFiles, step);
    const auto factoryCount = static_cast<int> (halyard::factoryPresets.size());

    if (position < factoryCount)
        halyardProcessor.loadFactoryPreset (position);
    else
        halyardProcessor.loadPresetFile (userFiles[position - factoryCount]);
}

void PresetBar::openSavePresetChooser()
{
    makePresetsFolder();
    const auto name = presetmenu::proposedName (halyardProcessor.getFactoryPresetIndex(), halyardProcessor.getPresetName());

    // Kept in a member because the chooser must outlive this function while its dialog is open.
    presetChooser = std::make_unique<juce::FileChooser> ("Save preset", halyard::presetFileNamed (name), "*.tapreset", true);
    const auto saveFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::warnAboutOverwriting;
    presetChooser->launchAsync (saveFlags,
                                [bar = juce::WeakReference<PresetBar> (this)] (const juce::FileChooser& chooser)
                                {
                                    const auto file = chooser.getResult();
                                    // A cancelled dialog gives an empty File, so nothing is saved.
                                    if (bar != nullptr && file.getFullPathName().isNotEmpty())
                                        bar->halyardProcessor.savePresetFile (file.withFileExtension (halyard::presetFileExtension));
                                });
}

void PresetBar::openLoadPresetChooser()
{
    presetChooser = std::make_unique<juce::FileChooser> ("Load preset", makePresetsFolder(), "*.tapreset", true);
    const auto openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    presetChooser->launchAsync (openFlags,
                                [bar = juce::WeakReference<PresetBar> (this)] (const juce::FileChooser& chooser)
                                {
                                    const auto file = chooser.getResult();
                                    // Also covers cancelling, since an empty File does not exist.
                                    if (bar != nullptr && file.existsAsFile())
                                        bar->halyardProcessor.loadPresetFile (file);
                                });
}

juce::File PresetBar::makePresetsFolder()
{
    const auto folder = HalyardProcessor::getPresetsFolder();
    // A default File stands for no folder, and creating one that exists is harmless. Failure is
    // not reported here, so the show-folder item checks isDirectory() itself.
    if (folder != juce::File())
        folder.createDirectory();
    return folder;
}
} // namespace hyui

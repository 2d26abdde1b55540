/*
 * Treats the presets as one sequence, factory rows first and user files after them. build() shows
 * it as a menu whose item IDs are row + 1 and firstUserItem + index, while stepTarget() moves
 * through it by position. Either result must be resolved with the same userFiles list that was
 * passed in.
 */
#include "editor/PresetMenu.h"

#include "state/FactoryPresets.h"
#include "state/PresetFiles.h"

namespace hyui::presetmenu
{
namespace
{
constexpr int factoryCount = static_cast<int> (halyard::factoryPresets.size());

int findFile (const juce::String& path, const juce::Array<juce::File>& files)
{
    for (int i = 0; i < files.size(); ++i)
        if (files[i].getFullPathName().equalsIgnoreCase (path))
            return i;
    return -1;
}

void addFactoryCategories (juce::PopupMenu& menu, int factoryIndex)
{
    // Row 0 has its own item at the top of the menu. The inner loop moves row on, at least once as
    // the category comes from that row. Presets of one category must be adjacent, or it gets
    // several submenus.
    for (int row = 1; row < factoryCount;)
    {
        const juce::String category (halyard::factoryPresets[static_cast<size_t> (row)].category);
        juce::PopupMenu subMenu;
        auto holdsCurrent = false;

        for (; row < factoryCount && category == halyard::factoryPresets[static_cast<size_t> (row)].category; ++row)
        {
            // IDs start at 1 because 0 means a dismissed menu.
            subMenu.addItem (row + 1, halyard::factoryPresets[static_cast<size_t> (row)].name, true, row == factoryIndex);
            holdsCurrent = holdsCurrent || row == factoryIndex;
        }

        menu.addSubMenu (category, subMenu, true, nullptr, holdsCurrent);
    }
}

void addUserPresets (juce::PopupMenu& menu, const Current& current, const juce::Array<juce::File>& userFiles)
{
    juce::PopupMenu subMenu;
    // A factory index other than -1 means no user file is ticked, even if presetFile names one.
    const auto ticked = current.factoryIndex == -1 ? findFile (current.presetFile, userFiles) : -1;

    for (int i = 0; i < userFiles.size(); ++i)
        subMenu.addItem (firstUserItem + i, halyard::presetNameOf (userFiles[i]), true, i == ticked);

    if (userFiles.isEmpty())
        subMenu.addItem (noUserPresetsItem, "(no saved presets yet)", false);

    menu.addSubMenu ("User", subMenu, true, nullptr, ticked >= 0);
}
} // namespace

juce::PopupMenu build (const Current& current, const juce::Array<juce::File>& userFiles)
{
    juce::PopupMenu menu;
    menu.addItem (1, halyard::factoryPresets[0].name, true, current.factoryIndex == 0);
    menu.addSeparator();
    addFactoryCategories (menu, current.factoryIndex);
    menu.addSeparator();
    addUserPresets (menu, current, userFiles);
    menu.addSeparator();
    menu.addItem (savePresetItem, "Save Preset...");
    menu.addItem (loadPresetItem, "Load Preset...");
    menu.addItem (showFolderItem, "Show Presets Folder");
    return menu;
}

int stepTarget (const Current& current, const juce::Array<juce::File>& userFiles, int step)
{
    const auto total = factoryCount + userFiles.size();
    // C++ keeps the sign of the remainder: with a total of 50, -1 gives -1 + 50 = 49, and 50 gives
    // 0.
    const auto wrapped = [total] (int position) { return ((position % total) + total) % total; };

    if (current.factoryIndex >= 0)
        return wrapped (current.factoryIndex + step);

    if (const auto found = findFile (current.presetFile, userFiles); found >= 0)
        return wrapped (factoryCount + found + step);

    // The current preset is in neither group, so stepping back starts at the last preset and
    // stepping on at the first.
    return step <= 0 ? total - 1 : 0;
}

juce::String proposedName (int factoryIndex, const juce::String& presetName)
{
    return factoryIndex == 0 ? juce::String ("My Preset") : presetName;
}
} // namespace hyui::presetmenu

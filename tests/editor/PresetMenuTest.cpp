/*
 * Checks how presets are listed, ticked, stepped through and loaded, first with the presetmenu
 * functions alone and then through an open editor. Two numberings run through the tests. Menu IDs
 * are the factory row + 1, 1000 + index for user files and 9001 upwards for commands, while
 * stepping counts the 43 factory rows from 0 and continues with the user files at 43. The fixture
 * redirects the documents folder, so saved presets land in a temporary place.
 */
#include "EditorRig.h"
#include "editor/PresetMenu.h"
#include "state/FactoryPresets.h"
#include "state/PresetFiles.h"
#include "support/TemporaryFolder.h"

using editorrig::EditorRig;
namespace presetmenu = hyui::presetmenu;

namespace
{
// A plain copy of what the tests compare, with the sub-menu reduced to a flag.
struct Item
{
    int id;
    juce::String text;
    bool ticked, enabled, isSubMenu, isSeparator;
};

// Lists one level of the menu; the contents of a sub-menu need a call of their own.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back ({ i.itemID, i.text, i.isTicked, i.isEnabled, i.subMenu != nullptr, i.isSeparator });
    }
    return items;
}

// The reference points into the given menu, which must stay alive while it is used. A missing
// sub-menu throws, which GoogleTest reports as a failure of that test.
const juce::PopupMenu& subMenuNamed (const juce::PopupMenu& menu, const juce::String& name)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == name && it.getItem().subMenu != nullptr)
            return *it.getItem().subMenu;
    throw std::runtime_error ("no sub-menu " + name.toStdString());
}

juce::StringArray tickedTexts (const juce::PopupMenu& menu)
{
    juce::StringArray ticked;
    for (const auto& item : itemsOf (menu))
        if (item.ticked)
            ticked.add (item.text);
    return ticked;
}

// The tests use these as paths and do not create the files. The names differ in case so that
// matching can be tried with other spellings.
const juce::Array<juce::File> twoUserFiles { juce::File ("/presets/Alpha.tapreset"), juce::File ("/presets/beta.tapreset") };

TEST (PresetMenu, ListsDefaultTheCategoriesTheUserFilesAndTheCommands)
{
    // The first argument is the current preset: factory row 0 and no file. The second is an empty
    // list of user files.
    const auto menu = presetmenu::build ({ 0, {} }, {});
    juce::StringArray top;
    // Rows that open a sub-menu have the ID 0, so the expected text shows \"0 Vocals\" and the
    // like.
    for (const auto& item : itemsOf (menu))
        top.add (item.isSeparator ? juce::String ("---") : juce::String (item.id) + " " + item.text);
    EXPECT_EQ (top.joinIntoString ("|"), "1 Default|---|0 Vocals|0 Drums|0 Instruments|0 Spaces|0 Effects|0 Dual|---|0 User|---|"
                                         "9001 Save Preset...|9002 Load Preset...|9003 Show Presets Folder");
    EXPECT_EQ (tickedTexts (menu), juce::StringArray ("Default"));

    // Every factory row sits in its category's sub-menu with the ID row + 1, in table order.
    int row = 1;
    // The row counter runs on from one category to the next, so the factory table must keep its
    // categories together and in this order. Row 0 is Default, which stands at the top level with
    // ID 1.
    for (const auto* category : { "Vocals", "Drums", "Instruments", "Spaces", "Effects", "Dual" })
        for (const auto& item : itemsOf (subMenuNamed (menu, category)))
        {
            EXPECT_EQ (item.id, row + 1);
            EXPECT_EQ (item.text, halyard::factoryPresets[static_cast<size_t> (row)].name);
            EXPECT_EQ (juce::String (halyard::factoryPresets[static_cast<size_t> (row)].category), category);
            ++row;
        }
    // 43 is the row after the last: Default and 42 presets in the categories.
    EXPECT_EQ (row, 43);

    const auto user = itemsOf (subMenuNamed (menu, "User"));
    ASSERT_EQ (user.size(), 1u);
    // The placeholder has an ID outside the preset ranges and is disabled, so it cannot be picked.
    EXPECT_EQ (user[0].id, -1);
    EXPECT_EQ (user[0].text, "(no saved presets yet)");
    EXPECT_FALSE (user[0].enabled);
}

TEST (PresetMenu, TicksTheCurrentPresetAndTheSubMenuHoldingIt)
{
    const auto effects = halyard::findFactoryPreset ("Echo Repeats");
    const auto factory = presetmenu::build ({ effects, {} }, twoUserFiles);
    // At the top level the tick is on the category, and the preset itself is ticked one level
    // down.
    EXPECT_EQ (tickedTexts (factory), juce::StringArray ("Effects"));
    EXPECT_EQ (tickedTexts (subMenuNamed (factory, "Effects")), juce::StringArray ("Echo Repeats"));
    EXPECT_TRUE (tickedTexts (subMenuNamed (factory, "User")).isEmpty());

    // A user file is matched by its full path, ignoring case, and only while no factory preset is current.
    const auto user = presetmenu::build ({ -1, "/PRESETS/BETA.tapreset" }, twoUserFiles);
    EXPECT_EQ (tickedTexts (user), juce::StringArray ("User"));
    const auto files = itemsOf (subMenuNamed (user, "User"));
    ASSERT_EQ (files.size(), 2u);
    EXPECT_EQ (files[0].id, 1000);
    EXPECT_EQ (files[0].text, "Alpha");
    EXPECT_EQ (files[1].id, 1001);
    EXPECT_TRUE (files[1].ticked);

    // The path matches a user file, but factory row 3 takes precedence, so nothing in the user
    // menu is ticked.
    const auto factoryCurrent = presetmenu::build ({ 3, "/presets/beta.tapreset" }, twoUserFiles);
    EXPECT_TRUE (tickedTexts (subMenuNamed (factoryCurrent, "User")).isEmpty());
}

TEST (PresetStepping, WrapsRoundTheFactoryRowsAndTheUserFiles)
{
    struct Case
    {
        presetmenu::Current current;
        int userFiles, step, expected;
    };
    // Rows and files form one ring. With two files it has 43 + 2 = 45 places, 0 to 44: beta is 44,
    // so a step forward wraps to 0. A file that is not in the list has no place in the ring, so
    // stepping forward goes to 0 and stepping back to the last place, 44 with two files or 42 with
    // none.
    const Case cases[] = {
        { { 0, {} }, 0, 1, 1 },
        { { 0, {} }, 0, -1, 42 },
        { { 42, {} }, 0, 1, 0 },
        { { 0, {} }, 2, -1, 44 },
        { { 42, {} }, 2, 1, 43 },
        { { -1, "/presets/alpha.TAPRESET" }, 2, 1, 44 },
        { { -1, "/presets/beta.tapreset" }, 2, 1, 0 },
        { { -1, "/presets/Alpha.tapreset" }, 2, -1, 42 },
        { { -1, "/elsewhere/Gamma.tapreset" }, 2, 1, 0 },
        { { -1, "/elsewhere/Gamma.tapreset" }, 2, -1, 44 },
        { { -1, "/elsewhere/Gamma.tapreset" }, 0, -1, 42 },
    };

    for (const auto& c : cases)
    {
        juce::Array<juce::File> files;
        for (int i = 0; i < c.userFiles; ++i)
            files.add (twoUserFiles[i]);
        EXPECT_EQ (presetmenu::stepTarget (c.current, files, c.step), c.expected)
            << c.current.factoryIndex << " " << c.current.presetFile << " step " << c.step;
    }
}

// Default gets a neutral proposal so that a new preset is not offered its name. Other factory rows
// and user files, index -1, propose the name they already have.
TEST (PresetSaving, ProposesMyPresetForDefaultAndTheCurrentNameOtherwise)
{
    EXPECT_EQ (presetmenu::proposedName (0, "Default"), "My Preset");
    EXPECT_EQ (presetmenu::proposedName (1, "Vocal Classic"), "Vocal Classic");
    EXPECT_EQ (presetmenu::proposedName (-1, "Mine"), "Mine");
}

// The documents folder moved to a fresh temporary folder for the test's lifetime.
class PresetsThroughTheWindow : public testing::Test
{
protected:
    // The override must be in force before the editor opens. The rig itself is constructed
    // earlier, with the fixture's members.
    void SetUp() override
    {
        halyard::setDocumentsFolderOverride (documents);
        rig.open();
    }

    void TearDown() override
    {
        // The editor goes first, while the folder it was opened with still exists; the files are
        // deleted last.
        rig.editor.reset();
        halyard::setDocumentsFolderOverride ({});
        documents.deleteRecursively();
    }

    juce::File saveUserPreset (const juce::String& name)
    {
        // The folder may not exist in a fresh documents folder, so it is created before saving.
        // EXPECT is used since ASSERT cannot return from a function with a result.
        const auto file = halyard::presetFileNamed (name);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (rig.processor.savePresetFile (file));
        return file;
    }

    juce::String current() { return rig.processor.getPresetName(); }

    const juce::File documents { testsupport::makeTemporaryFolder ("velmora-window") };
    EditorRig rig;
};

TEST_F (PresetsThroughTheWindow, ArrowsStepThroughFactoryAndUserPresetsAndWrapBothWays)
{
    rig.editor->getPresetBar().stepPreset (-1);
    EXPECT_EQ (current(), "Ambient Wash") << "with no user presets stepping wraps within the factory rows";
    rig.editor->getPresetBar().stepPreset (1);
    EXPECT_EQ (current(), "Default");

    const auto first = saveUserPreset ("First");
    const auto second = saveUserPreset ("Second");
    // Starts the steps from row 0, whichever preset the two saves left current.
    rig.processor.loadFactoryPreset (0);

    // With two files the steps back run 0, 44, 43, 42 and the steps forward 43, 44, 0, so both the
    // wrap and the border between rows and files are crossed in both directions.
    rig.editor->getPresetBar().stepPreset (-1);
    EXPECT_EQ (rig.processor.getPresetFile(), second.getFullPathName());
    rig.editor->getPresetBar().stepPreset (-1);
    EXPECT_EQ (rig.processor.getPresetFile(), first.getFullPathName());
    rig.editor->getPresetBar().stepPreset (-1);
    EXPECT_EQ (current(), "Ambient Wash");
    rig.editor->getPresetBar().stepPreset (1);
    EXPECT_EQ (current(), "First");
    rig.editor->getPresetBar().stepPreset (1);
    rig.editor->getPresetBar().stepPreset (1);
    EXPECT_EQ (current(), "Default");

    // The box shows the name within a tick, with " *" once the settings move away from it.
    rig.settle();
    auto& box = rig.control<hyui::PresetBox> ("presetBox");
    EXPECT_EQ (box.name, "Default");
    EXPECT_FALSE (box.modified);
    rig.set ("duck", 0.5f);
    rig.settle();
    EXPECT_TRUE (box.modified);
}

TEST_F (PresetsThroughTheWindow, StepsFromAPresetLoadedFromOutsideTheFolderToTheEnds)
{
    saveUserPreset ("First");
    const auto last = saveUserPreset ("Last");
    // This file lies directly in the documents folder and not beside the saved presets, so it has
    // no place among the user files being stepped through.
    const auto outside = documents.getChildFile ("Outside.tapreset");
    ASSERT_TRUE (rig.processor.savePresetFile (outside));
    ASSERT_TRUE (rig.processor.loadPresetFile (outside));

    rig.editor->getPresetBar().stepPreset (1);
    EXPECT_EQ (current(), "Default");

    // The step above made Default current, so the outside file is loaded again before trying the
    // other direction.
    ASSERT_TRUE (rig.processor.loadPresetFile (outside));
    rig.editor->getPresetBar().stepPreset (-1);
    EXPECT_EQ (rig.processor.getPresetFile(), last.getFullPathName());
}

TEST_F (PresetsThroughTheWindow, MenuChoicesLoadFactoryRowsAndUserFiles)
{
    const auto file = saveUserPreset ("Mine");
    // User IDs are indexes into this list, so the choice is handed the same list that the IDs were
    // counted from: 1000 is its first file.
    const auto files = HalyardProcessor::findUserPresets();

    rig.editor->getPresetBar().presetMenuChosen (halyard::findFactoryPreset ("Snare Big") + 1, files);
    EXPECT_EQ (current(), "Snare Big");
    rig.editor->getPresetBar().presetMenuChosen (1000, files);
    EXPECT_EQ (rig.processor.getPresetFile(), file.getFullPathName());

    // A dismissed menu and IDs outside the table change nothing.
    for (const auto id : { 0, -1, 44, 1001 })
    {
        // With 43 factory rows and one file, 44 and 1001 are the first IDs past each range; -1 is
        // the ID of the placeholder row. The preset loaded just before must stay current.
        rig.editor->getPresetBar().presetMenuChosen (id, files);
        EXPECT_EQ (current(), "Mine") << id;
    }
}
} // namespace

// User preset files: the format, loading and saving with their checks, the folder and its listing.

#include "StateRig.h"

#include "state/StateProperties.h"

using namespace halyard::test;

namespace
{
class PresetFiles : public testing::Test
{
protected:
    juce::File presetFile (const juce::String& name) const { return HalyardProcessor::getPresetsFolder().getChildFile (name); }

    // The parent folder is created first, because asking for the presets folder does not make it
    // and a name such as "Sub/E.tapreset" needs one more level.
    juce::File writeFile (const juce::String& name, const juce::String& text) const
    {
        const auto file = presetFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Every slot parameter away from its default, "wetonly" on.
    void scramble()
    {
        // The value crosses to the other side of one half, then goes to its real value and back.
        // That snaps it to a step the parameter really has, so a real value written to a file can
        // reproduce it.
        for (auto* p : processor.getParameters())
            if (auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p); ranged.paramID != "bypass")
                ranged.setValueNotifyingHost (ranged.convertTo0to1 (ranged.convertFrom0to1 (p->getDefaultValue() < 0.5f ? 0.71f : 0.29f)));
    }

    std::vector<float> slotValues() const { return processor.captureSlotSettings().values; }

    // Declared before the processor, so it is constructed first and destroyed last: the presets
    // folder lies inside it for the processor's whole life.
    TemporaryDocuments documents;
    HalyardProcessor processor;
};

// It names a single parameter, so after loading it the reference values are exactly lowcut 500.
// The tests below use that to see whether a failed load or save replaced the reference.
const char* const lowcutOnlyPreset = R"(<?xml version="1.0" encoding="UTF-8"?>
<TarnePreset product="Velmora" version="1"><param id="lowcut" value="500"/></TarnePreset>)";
} // namespace

TEST_F (PresetFiles, FolderIsUnderTheDocumentsAndMadeOnlyOnDemand)
{
    const auto folder = HalyardProcessor::getPresetsFolder();
    EXPECT_EQ (folder, documents.folder.getChildFile ("TARNE AUDIO").getChildFile ("Velmora Presets"));
    // Listing a folder that does not exist gives an empty result and does not create it.
    EXPECT_TRUE (HalyardProcessor::findUserPresets().isEmpty());
    EXPECT_FALSE (folder.exists());

    // Saving creates the missing folders.
    EXPECT_TRUE (processor.savePresetFile (folder.getChildFile ("First.tapreset")));
    EXPECT_TRUE (folder.isDirectory());
}

TEST_F (PresetFiles, SavedPresetLoadsBackEverySlotParameterButWetOnly)
{
    scramble();
    // The lock is on while saving, to show that the locked mix still goes into the file.
    processor.setMixLock (true);
    const auto saved = slotValues();
    const auto file = presetFile ("Mine.tapreset");

    ASSERT_TRUE (processor.savePresetFile (file));
    EXPECT_EQ (processor.getPresetName(), "Mine");
    EXPECT_EQ (processor.getPresetFile(), file.getFullPathName());
    EXPECT_EQ (processor.getFactoryPresetIndex(), -1);
    EXPECT_FALSE (processor.isPresetModified());

    // The lock has to be off again, or both loads would keep the mix and the comparison would pass
    // without the file having supplied it.
    processor.setMixLock (false);
    // The factory preset and the "wetonly" change replace what was saved, so the values below can
    // come only from the file.
    processor.loadFactoryPreset (0);
    set (processor, "wetonly", 0);
    ASSERT_TRUE (processor.loadPresetFile (file));

    auto expected = saved;
    // The file does not hold "wetonly", so it keeps the 0 set just before loading and not the 1 it
    // had when saving.
    expected[slotIndex ("wetonly")] = 0.0f;
    const auto loaded = slotValues();
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_NEAR (loaded[i], expected[i], 1.0e-6f) << i;
    EXPECT_EQ (processor.getPresetName(), "Mine");
    EXPECT_FALSE (processor.isPresetModified());

    // The reference is now the loaded file, so a single changed parameter is enough to set the
    // mark.
    set (processor, "echo2", 3);
    EXPECT_TRUE (processor.isPresetModified());
}

TEST_F (PresetFiles, AreWrittenInTheFrameworksXmlFileFormat)
{
    processor.setMixLock (true);
    const auto file = presetFile ("Format.tapreset");
    ASSERT_TRUE (processor.savePresetFile (file));

    const auto text = file.loadFileAsString();
    // The beginning is compared as exact text, including the carriage returns, the blank line
    // after the declaration and the two-space indent. A parser would accept other layouts, so the
    // check below could not notice such a change.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TarnePreset product=\"Velmora\" version=\"1\">\r\n  <param id=\"program\" value=\"0.0\"/>"))
        << text;

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    juce::StringArray ids;
    for (const auto* element : xml->getChildIterator())
        ids.add (element->getStringAttribute ("id"));
    // These are the 34 slot parameters without "wetonly", so index 32 is the last one.
    EXPECT_EQ (ids.size(), 33);
    EXPECT_TRUE (ids.contains ("mix")) << "written whatever the mix lock";
    EXPECT_FALSE (ids.contains ("wetonly") || ids.contains ("bypass"));
    EXPECT_EQ (ids[32], "echo2");
}

TEST_F (PresetFiles, ThatAreNotThisProductsPresetsChangeNothing)
{
    struct Case
    {
        const char* what;
        // A std::string carries bytes that are not valid UTF-8 unchanged.
        std::string text;
    };
    // Every text asks for a mix of 1 while the processor holds 0.2, so a reader that accepted it
    // would change the snapshot. In the broken sequence the first byte announces three bytes, but
    // only two are there before the next tag begins.
    const Case cases[] = {
        { "malformed xml", "<TarnePreset product=\"Velmora\"><param id=\"mix\" value=\"1\"" },
        { "not xml at all", "mix=1" },
        { "another root tag", "<OtherPreset product=\"Velmora\"><param id=\"mix\" value=\"1\"/></OtherPreset>" },
        { "product in other letter case", "<TarnePreset product=\"velmora\"><param id=\"mix\" value=\"1\"/></TarnePreset>" },
        { "no product", "<TarnePreset version=\"1\"><param id=\"mix\" value=\"1\"/></TarnePreset>" },
        { "broken multi-byte sequence", "<TarnePreset product=\"Velmora\"><param id=\"mix\" value=\"1\"/>\xe2\x82</TarnePreset>" },
        { "processing instruction inside the root", "<TarnePreset product=\"Velmora\"><?pi?>text<param id=\"mix\" value=\"1\"/></TarnePreset>" },
    };

    const auto reference = writeFile ("Reference.tapreset", lowcutOnlyPreset);
    ASSERT_TRUE (processor.loadPresetFile (reference));
    // The mix is changed after the load, so a reader that fell back to reloading the reference or
    // the defaults would be noticed as well.
    set (processor, "mix", 0.2f);
    const auto before = processor.makeUndoSnapshot();

    // A refused file must leave three things alone: the return value is false, the settings equal
    // the snapshot, and the reference values are still those of the first file.
    auto check = [&] (const juce::File& file, const char* what) {
        EXPECT_FALSE (processor.loadPresetFile (file)) << what;
        EXPECT_TRUE (processor.makeUndoSnapshot() == before) << what;
        EXPECT_EQ (processor.getReferenceValues(), (halyard::PresetValueMap { { "lowcut", 500.0f } })) << what;
    };

    for (const auto& c : cases)
    {
        const auto bad = presetFile ("Bad.tapreset");
        // Written as raw bytes, so the broken sequence reaches the file exactly as given.
        bad.replaceWithData (c.text.data(), c.text.size());
        check (bad, c.what);
    }
    check (presetFile ("Missing.tapreset"), "missing file");
    check (juce::File(), "empty path");
    // A folder may carry the preset extension, so the name alone does not make something a preset
    // file.
    presetFile ("Folder.tapreset").createDirectory();
    check (presetFile ("Folder.tapreset"), "folder");
}

TEST_F (PresetFiles, ReadersAreLenientWhereTheFormatAllows)
{
    // Moves the parameters off their defaults, so that a default found below was set by the load.
    // The two switches are turned off because the file tries to turn them on.
    scramble();
    set (processor, "wetonly", 0);
    set (processor, "bypass", 0);
    // Tag names may differ in letter case, though the product attribute may not. Unknown
    // identifiers and elements without one are passed over, and the rest of the file still counts.
    const auto file = writeFile ("Lenient.tapreset", R"(<tarnepreset product="Velmora">
        <PARAM id="time" value="4"/>
        <param id="mix" value="nan"/>
        <param id="duck" value="inf"/>
        <param id="wetonly" value="1"/>
        <param id="bypass" value="1"/>
        <param id="nosuchthing" value="3"/>
        <param value="2"/>
        <param id="time" value="6"/>
      </tarnepreset>)");

    ASSERT_TRUE (processor.loadPresetFile (file));

    EXPECT_FLOAT_EQ (realValue (processor, "time"), 6.0f) << "a later element wins";
    // Text that reads as NaN or infinity is replaced by the parameter's default, so it cannot
    // reach the processor. The infinite duck below therefore becomes 0 and not the top of its
    // range.
    EXPECT_FLOAT_EQ (parameter (processor, "mix").getValue(), parameter (processor, "mix").getDefaultValue());
    EXPECT_FLOAT_EQ (realValue (processor, "duck"), 0.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "lowcut"), 20.0f) << "a parameter the file leaves out takes its default";
    EXPECT_FLOAT_EQ (realValue (processor, "wetonly"), 0.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "bypass"), 0.0f);
    EXPECT_EQ (processor.getPresetName(), "Lenient");
}

TEST_F (PresetFiles, LoadFromUtf16WithByteOrderMark)
{
    const auto file = presetFile ("Wide.tapreset");
    file.getParentDirectory().createDirectory();
    const auto text = juce::String (R"(<TarnePreset product="Velmora"><param id="width" value="1.5"/></TarnePreset>)");
    // These two bytes are the byte order mark of little-endian UTF-16, which tells the reader how
    // to take the rest.
    juce::MemoryBlock bytes ("\xff\xfe", 2);
    for (auto c : text)
    {
        // The text is plain ASCII, so every character fits in one 16-bit unit: "<" becomes the
        // bytes 3C 00 on a little-endian machine.
        const auto unit = static_cast<juce::uint16> (c);
        bytes.append (&unit, 2);
    }
    file.replaceWithData (bytes.getData(), bytes.getSize());

    ASSERT_TRUE (processor.loadPresetFile (file));
    EXPECT_FLOAT_EQ (realValue (processor, "width"), 1.5f);
}

TEST_F (PresetFiles, UnderMixLockLoadingKeepsTheMix)
{
    set (processor, "mix", 0.9f);
    processor.setMixLock (true);
    ASSERT_TRUE (processor.loadPresetFile (writeFile ("Mix.tapreset", R"(<TarnePreset product="Velmora"><param id="mix" value="0.2"/></TarnePreset>)")));
    EXPECT_FLOAT_EQ (realValue (processor, "mix"), 0.9f);
    // The mix of 0.9 differs from the file's 0.2, but under the lock it is left out of the
    // comparison.
    EXPECT_FALSE (processor.isPresetModified());
}

TEST_F (PresetFiles, SaveThatCannotWriteChangesNothing)
{
    ASSERT_TRUE (processor.loadPresetFile (writeFile ("Reference.tapreset", lowcutOnlyPreset)));
    const auto name = processor.getPresetName();
    const auto path = processor.getPresetFile();

    // The three targets fail in different ways: the parent is a file and cannot hold anything, the
    // target itself is a folder, and the path is empty.
    const auto blocker = writeFile ("NotAFolder", "a file where a folder should be");
    const auto folder = presetFile ("Keep.tapreset");
    folder.createDirectory();

    for (const auto& target : { blocker.getChildFile ("Inside.tapreset"), folder, juce::File() })
    {
        EXPECT_FALSE (processor.savePresetFile (target)) << target.getFullPathName();
        EXPECT_EQ (processor.getPresetName(), name);
        EXPECT_EQ (processor.getPresetFile(), path);
        // A failed save must not make the current settings the new reference, or edits would lose
        // their modified mark without having been stored.
        EXPECT_EQ (processor.getReferenceValues(), (halyard::PresetValueMap { { "lowcut", 500.0f } }));
    }
    // What stood in the way is still there: the folder was not replaced and the file was not
    // overwritten.
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (blocker.loadFileAsString(), "a file where a folder should be");
}

TEST_F (PresetFiles, ListingHoldsOnlyPresetFilesSortedIgnoringCase)
{
    for (auto name : { "b.tapreset", "C.tapreset", "A.tapreset", "a2.tapreset", "notes.txt" })
        writeFile (name, lowcutOnlyPreset);
    // A folder with the extension and a file one level down are both left out, so the listing
    // takes files directly inside the folder.
    presetFile ("D.tapreset").createDirectory();
    writeFile ("Sub/E.tapreset", lowcutOnlyPreset);

    juce::StringArray names;
    for (const auto& file : HalyardProcessor::findUserPresets())
        names.add (file.getFileName());
    // Sorting by character code would put "C" before "a2", because capitals come before small
    // letters.
    EXPECT_EQ (names, juce::StringArray ({ "A.tapreset", "a2.tapreset", "b.tapreset", "C.tapreset" }));
}

TEST_F (PresetFiles, PresetNameIsTheFileNameUpToItsLastDot)
{
    // Only the part after the last dot goes, so "4.5" survives. A name that is nothing but a dot
    // and an extension is kept whole instead of becoming empty, and a dot in a folder's name does
    // not count.
    const std::pair<const char*, const char*> cases[] = {
        { "/p/Mine.tapreset", "Mine" },
        { "/p/Big Hall 4.5.tapreset", "Big Hall 4.5" },
        { "/p/.tapreset", ".tapreset" },
        { "/p/NoExtension", "NoExtension" },
        { "/p.d/NoExtension", "NoExtension" },
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ (halyard::presetNameOf (juce::File (path)), name) << path;
}

TEST_F (PresetFiles, TypedNamesStayInsideThePresetsFolder)
{
    const auto folder = HalyardProcessor::getPresetsFolder();
    // The names try parent steps, an absolute path and separators of both kinds. Each must give a
    // file directly in the presets folder, so its parent is compared and not just the beginning of
    // its path.
    for (auto name : { "../../outside", "/etc/passwd", "..", "a\\b", "Vocal: Take 2" })
    {
        const auto file = halyard::presetFileNamed (name);
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_TRUE (file.hasFileExtension ("tapreset")) << name;
    }
    // An ordinary name, spaces included, is kept as typed and gets the extension.
    EXPECT_EQ (halyard::presetFileNamed ("My Preset").getFileName(), "My Preset.tapreset");
}

// The block hosts store in their projects: its bytes, the round trip, and damaged blocks.

#include "StateRig.h"

#include "state/StateProperties.h"

#include <cstring>
#include <functional>

using namespace halyard::test;

namespace
{
// The text starts after 8 bytes, a four-byte marker and a four-byte length, and a zero byte
// follows it. That is why 9 is taken from the size; the block must be at least that long.
juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
}

// The result is null when the framework cannot read the block, so callers that damage blocks must
// start from a good one.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
}

juce::MemoryBlock blockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Looks among the direct children only and gives null when none has the identifier. A parameter in
// the other slot is therefore found by passing that slot's element as the parent.
juce::XmlElement* parameterElement (juce::XmlElement& parent, const juce::String& id) { return parent.getChildByAttribute ("id", id); }

// Two- to four-byte characters, which the checks on damaged text must let through.
const auto slotAName = juce::String::fromUTF8 ("Slot \xc3\x85 \xe2\x99\xab \xf0\x9f\x8e\x9b");

// Settings that differ from the defaults everywhere the tests look, with B active.
void giveDistinctSettings (HalyardProcessor& processor)
{
    // The order matters. Slot A's values and name are set first, then selectSlot() puts them away
    // and makes B active, so what follows belongs to B. The names go straight into the state,
    // since no preset is really loaded.
    set (processor, "time", 3);
    set (processor, "mix", 0.9f);
    set (processor, "lowcut", 400);
    processor.parameters.state.setProperty (halyard::property::preset, slotAName, nullptr);
    processor.selectSlot (1);
    set (processor, "program", 4);
    set (processor, "echo", 41);
    set (processor, "highcut", 5000);
    set (processor, "wetonly", 1);
    set (processor, "bypass", 1);
    processor.parameters.state.setProperty (halyard::property::preset, "Mine", nullptr);
    processor.parameters.state.setProperty (halyard::property::presetFile, "/presets/Mine.tapreset", nullptr);
    processor.setMixLock (true);
    processor.parameters.state.setProperty (halyard::property::editorWidth, 1200, nullptr);
}

// Unlike the captured slot settings, this includes "bypass", which belongs to neither slot.
std::vector<float> allValues (HalyardProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back (p->getValue());
    return values;
}
} // namespace

TEST (StateBlock, IsTheFrameworkWrapperAroundOneLineOfXmlWithTheOtherSlotLast)
{
    HalyardProcessor processor;
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    // A shorter block would make the subtraction of 9 below wrap round to a huge unsigned number,
    // so the test stops here.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::vector<uint8_t> (bytes, bytes + 4), (std::vector<uint8_t> { 0x56, 0x43, 0x32, 0x21 }));
    uint32_t length = 0;
    // Copied byte by byte because the address need not be aligned for a 32-bit read. The length is
    // stored little-endian and counts the text without the closing zero.
    std::memcpy (&length, bytes + 4, 4);
    EXPECT_EQ (juce::ByteOrder::swapIfBigEndian (length), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    EXPECT_TRUE (text.startsWith (R"(<?xml version="1.0" encoding="UTF-8"?> <Halyard)")) << text;
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = xmlOf (block);
    ASSERT_NE (xml, nullptr);
    // The 35 parameters come first and the other slot's element follows them at index 35.
    EXPECT_EQ (xml->getNumChildElements(), 36);
    const auto* other = xml->getChildElement (35);
    ASSERT_TRUE (other->hasTagName ("ABOTHER"));
    EXPECT_EQ (other->getStringAttribute ("slot"), "0");
    // A missing attribute also reads as an empty text, so its presence is checked separately.
    EXPECT_TRUE (other->hasAttribute ("preset") && other->getStringAttribute ("preset").isEmpty());
    EXPECT_TRUE (other->hasAttribute ("presetFile") && other->getStringAttribute ("presetFile").isEmpty());

    // The other slot of a fresh instance holds every slot parameter at its default, in host order.
    ASSERT_EQ (other->getNumChildElements(), 34);
    // Counts the other slot's elements apart from the parameters, because "bypass" has no element
    // there and must not advance it.
    int i = 0;
    for (auto* p : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*p);
        if (ranged.paramID == "bypass")
            continue;
        const auto* element = other->getChildElement (i++);
        EXPECT_TRUE (element->hasTagName ("PARAM"));
        EXPECT_EQ (element->getStringAttribute ("id"), ranged.paramID);
        // The block holds real values, so the normalised default is converted before comparing.
        EXPECT_FLOAT_EQ (static_cast<float> (element->getDoubleAttribute ("value")), ranged.convertFrom0to1 (ranged.getDefaultValue()));
    }
}

TEST (StateBlock, RoundTripRestoresBothSlotsThePresetAndTheSwitchesByteForByte)
{
    HalyardProcessor source;
    giveDistinctSettings (source);
    const auto block = stateOf (source);

    HalyardProcessor restored;
    restore (restored, block);

    EXPECT_EQ (allValues (restored), allValues (source));
    EXPECT_EQ (restored.getActiveSlot(), 1);
    EXPECT_TRUE (restored.getOtherSlot() == source.getOtherSlot());
    EXPECT_EQ (restored.getOtherSlot().preset, slotAName);
    EXPECT_EQ (restored.getPresetName(), "Mine");
    EXPECT_EQ (restored.getPresetFile(), "/presets/Mine.tapreset");
    EXPECT_TRUE (restored.getMixLock());
    // A property read from XML may be held as text, so it is converted to a number before
    // comparing.
    EXPECT_EQ (static_cast<int> (restored.parameters.state.getProperty (halyard::property::editorWidth)), 1200);
    // Saving the restored state must give the same bytes. That covers details the checks above do
    // not name, such as the order of elements and the way numbers are written.
    EXPECT_EQ (stateOf (restored), block);

    // Switching back brings slot A's settings into the parameters.
    restored.selectSlot (0);
    // The block was saved with B active, so these values travelled in the other slot's element.
    EXPECT_FLOAT_EQ (realValue (restored, "time"), 3.0f);
    EXPECT_FLOAT_EQ (realValue (restored, "lowcut"), 400.0f);
    EXPECT_FLOAT_EQ (realValue (restored, "mix"), 0.9f);
    EXPECT_EQ (restored.getPresetName(), slotAName);
}

// What a parameter set to a normalised value holds: the framework hands its listeners the real value
// converted back and forth once more.
float heldValue (const juce::RangedAudioParameter& p, float normalised)
{
    // Each conversion may round, so the result can differ slightly from a single conversion of the
    // same normalised value.
    return p.convertFrom0to1 (p.convertTo0to1 (p.convertFrom0to1 (normalised)));
}

// A normalised value whose held real value the skewed range's conversions move when it is set again,
// as restoring a state does; host automation can leave any such value behind.
float normalisedThatDrifts (const juce::RangedAudioParameter& p)
{
    // Tries 0.0001, 0.0002 and so on up to 0.9999, and takes the first whose real value changes
    // when it is normalised and set again. An evenly picked value could survive by luck and prove
    // nothing.
    for (int i = 1; i < 10000; ++i)
    {
        const auto normalised = static_cast<float> (i) / 10000.0f;
        const auto held = heldValue (p, normalised);
        if (heldValue (p, p.convertTo0to1 (held)) != held)
            return normalised;
    }
    // Reached when no step drifts. The caller then fails at its own check that the value moves, so
    // the test cannot pass without having tried a drifting value.
    return 0.5f;
}

TEST (StateBlock, SkewedValuesComeBackExactlyInBothSlots)
{
    for (const auto* id : { "lowcut", "highcut", "preplus" })
    {
        HalyardProcessor source;
        auto& p = parameter (source, id);
        p.setValueNotifyingHost (normalisedThatDrifts (p));
        // This is the real value the processor works with. Reading it directly avoids one more
        // conversion, which could hide the drift being tested.
        const auto held = source.parameters.getRawParameterValue (id)->load();
        ASSERT_NE (heldValue (p, p.convertTo0to1 (held)), held) << id;
        // Puts the drifting value in both slots, so the block carries it once among the parameters
        // and once in the other slot's element.
        source.copyToOtherSlot();
        const auto block = stateOf (source);

        HalyardProcessor restored;
        restore (restored, block);
        EXPECT_EQ (restored.parameters.getRawParameterValue (id)->load(), held) << id;
        EXPECT_EQ (stateOf (restored), block) << id;

        // Bringing a slot's value back may itself convert it once more and move it. The restored
        // processor is therefore compared with the source after the same switch, and not with the
        // value held before.
        source.selectSlot (1);
        restored.selectSlot (1);
        EXPECT_EQ (restored.parameters.getRawParameterValue (id)->load(), source.parameters.getRawParameterValue (id)->load())
            << id << " in the other slot";
    }
}

TEST (StateBlock, PropertiesReadTheirDefaultsWhenAbsent)
{
    HalyardProcessor processor;
    EXPECT_EQ (processor.getPresetName(), "Default");
    EXPECT_EQ (processor.getPresetFile(), "");
    EXPECT_FALSE (processor.getMixLock());
    // The captured settings keep the absent name empty, while getPresetName() turns it into
    // "Default" for reading.
    EXPECT_EQ (processor.captureSlotSettings().preset, "");

    // A name that is present but empty stays empty: the default stands in for a missing property,
    // not for an empty one.
    processor.parameters.state.setProperty (halyard::property::preset, "", nullptr);
    EXPECT_EQ (processor.getPresetName(), "");
}

namespace
{
// The function takes its block by value, so it can alter the copy and leave the good block whole
// for the next case.
struct Damage
{
    const char* what;
    std::function<juce::MemoryBlock (juce::MemoryBlock)> damage;
};

// Overwrites bytes 4 to 7 and leaves the text alone, so the declared length may disagree with the
// real one.
juce::MemoryBlock withLength (juce::MemoryBlock block, uint32_t length)
{
    const auto little = juce::ByteOrder::swapIfBigEndian (length);
    std::memcpy (static_cast<char*> (block.getData()) + 4, &little, 4);
    return block;
}

// The block around other text, as a damaged project would hold it.
juce::MemoryBlock withText (const juce::MemoryBlock& block, const std::function<std::string (std::string)>& edit)
{
    // Works on a std::string because the edits put in bytes that are not valid UTF-8.
    const auto text = edit (std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9));
    juce::MemoryBlock edited (block.getData(), 8);
    // The extra byte is the zero that ends the std::string. The new length is then written without
    // it, so the wrapper is correct again and a refusal can be due only to the text.
    edited.append (text.data(), text.size() + 1);
    return withLength (edited, static_cast<uint32_t> (text.size()));
}

std::string replaceFirst (std::string text, const std::string& from, const std::string& to)
{
    // The text searched for must be there: otherwise find() gives npos and replace() throws.
    return text.replace (text.find (from), from.size(), to);
}

// Goes through the parser and the writer, so the result is always a well-formed block. Byte damage
// needs withText() instead.
juce::MemoryBlock withXml (const juce::MemoryBlock& block, const std::function<void (juce::XmlElement&)>& edit)
{
    auto xml = xmlOf (block);
    edit (*xml);
    return blockOf (*xml);
}

// The fixture's processor has an undo step, a preset, B active and settings unlike the source's.
class DamagedBlock : public testing::Test
{
protected:
    void SetUp() override
    {
        giveDistinctSettings (target);
        // The drag supplies the undo step, which is checked later: a restore that succeeds clears
        // the history, and a refused one has to keep it.
        drag (target, "duck", 0.3f);
        ASSERT_TRUE (target.canUndo());

        set (source, "time", 12);
        set (source, "mix", 0.25f);
        set (source, "lowcut", 300);
        source.parameters.state.setProperty (halyard::property::preset, "Source", nullptr);
        // The copy is made at time 12 and the active slot then goes to 14, so a test can tell
        // which slot a value came from.
        source.copyToOtherSlot();
        set (source, "time", 14);
        good = stateOf (source);
    }

    void expectUntouched (const char* what)
    {
        // The values include "bypass". The mix lock is on here and off in the source, so even a
        // restore that took over just the switches would show.
        EXPECT_EQ (allValues (target), before) << what;
        EXPECT_TRUE (target.makeUndoSnapshot() == snapshotBefore) << what;
        EXPECT_TRUE (target.getMixLock()) << what;
        EXPECT_TRUE (target.canUndo()) << what;
    }

    HalyardProcessor source, target;
    juce::MemoryBlock good;
    std::vector<float> before;
    halyard::UndoSnapshot snapshotBefore;
};
} // namespace

TEST_F (DamagedBlock, ThatCannotBeReadChangesNothing)
{
    // The cases go from the wrapper to the text. A length of 0x80000000 does not fit a signed
    // 32-bit number. In the broken sequence, F0 announces four bytes but a plain "r" follows. C1
    // 8D is a two-byte spelling of "M", which UTF-8 forbids, though a lax decoder would read
    // "PARAM" from it.
    const Damage cases[] = {
        { "empty", [] (juce::MemoryBlock) { return juce::MemoryBlock(); } },
        { "header only", [] (juce::MemoryBlock b) { return juce::MemoryBlock (b.getData(), 8); } },
        { "wrong magic", [] (juce::MemoryBlock b) { b[0] = 0x57; return b; } },
        { "zero length", [] (juce::MemoryBlock b) { return withLength (b, 0); } },
        { "length beyond 2 GiB", [] (juce::MemoryBlock b) { return withLength (b, 0x80000000u); } },
        { "truncated xml", [] (juce::MemoryBlock b) { return juce::MemoryBlock (b.getData(), b.getSize() / 2); } },
        { "declared length cuts the xml", [] (juce::MemoryBlock b) { return withLength (b, static_cast<uint32_t> (b.getSize() / 2)); } },
        { "not xml", [] (juce::MemoryBlock) { return withLength (juce::MemoryBlock ("\x56\x43\x32\x21\0\0\0\0 no markup", 18), 10); } },
        { "another root tag", [] (juce::MemoryBlock b) { return withXml (b, [] (juce::XmlElement& x) { x.setTagName ("Halyards"); }); } },
        // The framework's parser would read past the end of the text.
        { "broken multi-byte sequence",
          [] (juce::MemoryBlock b) { return withText (b, [] (std::string t) { return replaceFirst (t, "Halyard", "Haly\xf0rd"); }); } },
        // Would load, then save a name that cannot be read back.
        { "overlong sequence in a name",
          [] (juce::MemoryBlock b) { return withText (b, [] (std::string t) { return replaceFirst (t, "<PARAM", "<PARA\xc1\x8d"); }); } },
        // The framework's parser would never return.
        { "processing instruction inside the root",
          [] (juce::MemoryBlock b) { return withText (b, [] (std::string t) { return replaceFirst (t, "<PARAM", "<?pi?>text<PARAM"); }); } },
    };

    for (const auto& c : cases)
    {
        // The state is noted anew for each case, because they share one target: a case that does
        // change something then fails alone and not in all the cases after it.
        before = allValues (target);
        snapshotBefore = target.makeUndoSnapshot();
        restore (target, c.damage (good));
        expectUntouched (c.what);
    }
}

TEST_F (DamagedBlock, IsReadAsFarAsItIsSound)
{
    struct Case
    {
        const char* what;
        // The edit spoils the decoded good block, and the check looks at the processor that has
        // restored the result.
        std::function<void (juce::XmlElement&)> edit;
        std::function<void (HalyardProcessor&)> check;
    };

    // A reference of its own lets one check capture the source without capturing the whole
    // fixture.
    auto& s = source;
    // Damage to one value costs that value alone, which takes its default: time 10, lowcut 20,
    // duck 0. The second lowcut element has no value, so it gives 20 and not the 300 before it. An
    // unknown parameter is kept and saved again. For the slot, "1" makes B active, while 2, "x"
    // and a missing attribute all mean A.
    const Case cases[] = {
        { "root tag in other letter case", [] (juce::XmlElement& x) { x.setTagName ("HALYARD"); },
          [] (HalyardProcessor& p) {
              // The source's active slot holds 14 and its other slot 12, so this value came from
              // the root.
              EXPECT_FLOAT_EQ (realValue (p, "time"), 14.0f);
              EXPECT_TRUE (xmlOf (stateOf (p))->hasTagName ("Halyard"));
          } },
        { "NaN in the root", [] (juce::XmlElement& x) { parameterElement (x, "mix")->setAttribute ("value", "nan"); },
          [] (HalyardProcessor& p) {
              EXPECT_FLOAT_EQ (parameter (p, "mix").getValue(), parameter (p, "mix").getDefaultValue());
              // A neighbour of the damaged value is checked too, to show that the rest of the
              // block was still taken.
              EXPECT_FLOAT_EQ (realValue (p, "lowcut"), 300.0f);
          } },
        { "infinity in the root", [] (juce::XmlElement& x) { parameterElement (x, "time")->setAttribute ("value", "-inf"); },
          [] (HalyardProcessor& p) { EXPECT_FLOAT_EQ (realValue (p, "time"), 10.0f); } },
        { "NaN and infinity in the other slot",
          [] (juce::XmlElement& x) {
              auto* other = x.getChildByName ("ABOTHER");
              parameterElement (*other, "mix")->setAttribute ("value", "nan");
              parameterElement (*other, "time")->setAttribute ("value", "inf");
          },
          [&s] (HalyardProcessor& p) {
              const auto other = p.getOtherSlot();
              const auto expected = s.getOtherSlot();
              // Slot values are normalised, so they compare with getDefaultValue() directly and
              // not with a real value.
              EXPECT_FLOAT_EQ (other.values[slotIndex ("mix")], parameter (p, "mix").getDefaultValue());
              EXPECT_FLOAT_EQ (other.values[slotIndex ("time")], parameter (p, "time").getDefaultValue());
              EXPECT_FLOAT_EQ (other.values[slotIndex ("lowcut")], expected.values[slotIndex ("lowcut")]);
          } },
        { "a parameter missing from the other slot",
          [] (juce::XmlElement& x) { x.getChildByName ("ABOTHER")->removeChildElement (parameterElement (*x.getChildByName ("ABOTHER"), "lowcut"), true); },
          [] (HalyardProcessor& p) { EXPECT_FLOAT_EQ (p.getOtherSlot().values[slotIndex ("lowcut")], 0.0f); } },
        { "a parameter missing from the root", [] (juce::XmlElement& x) { x.removeChildElement (parameterElement (x, "duck"), true); },
          [] (HalyardProcessor& p) { EXPECT_FLOAT_EQ (realValue (p, "duck"), 0.0f); } },
        { "a parameter without its value", [] (juce::XmlElement& x) { parameterElement (x, "time")->removeAttribute ("value"); },
          [] (HalyardProcessor& p) { EXPECT_FLOAT_EQ (realValue (p, "time"), 10.0f); } },
        // The framework's tree takes the last element that names a parameter, whatever its tag.
        { "a parameter named twice", [] (juce::XmlElement& x) { x.createNewChildElement ("OTHER")->setAttribute ("id", "lowcut"); },
          [] (HalyardProcessor& p) { EXPECT_FLOAT_EQ (realValue (p, "lowcut"), 20.0f); } },
        { "an element that names no parameter", [] (juce::XmlElement& x) { parameterElement (x, "mix")->setAttribute ("id", "mixx"); },
          [] (HalyardProcessor& p) { EXPECT_FLOAT_EQ (parameter (p, "mix").getValue(), parameter (p, "mix").getDefaultValue()); } },
        { "an unknown identifier", [] (juce::XmlElement& x) { x.createNewChildElement ("PARAM")->setAttribute ("id", "future"); },
          [] (HalyardProcessor& p) { EXPECT_NE (parameterElement (*xmlOf (stateOf (p)), "future"), nullptr); } },
        { "slot 1", [] (juce::XmlElement& x) { x.getChildByName ("ABOTHER")->setAttribute ("slot", 1); },
          [] (HalyardProcessor& p) { EXPECT_EQ (p.getActiveSlot(), 1); } },
        { "slot 2", [] (juce::XmlElement& x) { x.getChildByName ("ABOTHER")->setAttribute ("slot", 2); },
          [] (HalyardProcessor& p) { EXPECT_EQ (p.getActiveSlot(), 0); } },
        { "slot x", [] (juce::XmlElement& x) { x.getChildByName ("ABOTHER")->setAttribute ("slot", "x"); },
          [] (HalyardProcessor& p) { EXPECT_EQ (p.getActiveSlot(), 0); } },
        { "slot missing", [] (juce::XmlElement& x) { x.getChildByName ("ABOTHER")->removeAttribute ("slot"); },
          [] (HalyardProcessor& p) { EXPECT_EQ (p.getActiveSlot(), 0); } },
        { "no other slot", [] (juce::XmlElement& x) { x.removeChildElement (x.getChildByName ("ABOTHER"), true); },
          [] (HalyardProcessor& p) {
              EXPECT_EQ (p.getActiveSlot(), 0);
              // Without the element, the other slot becomes a copy of the restored active one,
              // name included. It does not keep what the processor held before, which would mix
              // two projects.
              EXPECT_TRUE (p.getOtherSlot() == p.captureSlotSettings());
              EXPECT_EQ (p.getOtherSlot().preset, "Source");
          } },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case starts with B active, the mix lock on and an undo step,
        // all unlike the block. The checks after the restore can then tell what it replaced.
        HalyardProcessor processor;
        giveDistinctSettings (processor);
        drag (processor, "duck", 0.3f);
        restore (processor, withXml (good, c.edit));

        SCOPED_TRACE (c.what);
        c.check (processor);
        // The source never turned the lock on, so the restored state turns it off. The undo
        // history is gone because its steps belonged to the settings before the restore.
        EXPECT_FALSE (processor.getMixLock());
        EXPECT_FALSE (processor.canUndo());

        // What was read saves as a block that reads back to itself.
        const auto saved = stateOf (processor);
        restore (processor, saved);
        // Values that were replaced by defaults are written out properly, so a damaged block is
        // mended by one save and stays the same from then on.
        EXPECT_TRUE (stateOf (processor) == saved);
    }
}

TEST (StateBlock, AParameterTheBlockLeavesOutReturnsToItsDefaultAndTheHostIsTold)
{
    HalyardProcessor processor;
    // Both parameters are moved off their defaults, so returning to them is a real change that the
    // host has to hear about.
    set (processor, "width", 1.7f);
    set (processor, "bypass", 1.0f);
    HalyardProcessor fresh;
    // The block comes from a fresh instance, so with the two elements removed nothing in it
    // mentions 1.7 or the bypass.
    auto xml = xmlOf (stateOf (fresh));
    xml->removeChildElement (parameterElement (*xml, "width"), true);
    xml->removeChildElement (parameterElement (*xml, "bypass"), true);

    // Made after the two settings above, so it counts what the restore reports and not those
    // changes.
    ChangeCounter host (processor);
    restore (processor, blockOf (*xml));

    EXPECT_FLOAT_EQ (realValue (processor, "width"), 1.0f);
    EXPECT_FLOAT_EQ (realValue (processor, "bypass"), 0.0f);
    // The two removed parameters must both be among the reported indices. Others may be reported
    // too, so the whole set is not compared.
    EXPECT_TRUE (host.changed.count (21) == 1 && host.changed.count (14) == 1);
}


/*
 * Holds the built-in presets as short texts of key=value pairs and turns a chosen one into a map
 * of floats. findFactoryPreset gives a name's position in the table, parseFactoryPreset takes that
 * position, and parsePresetText does the reading, also for a text handed in directly. The table is
 * constant and each parse builds a new map, so a caller can change its result without touching the
 * preset.
 */
#include "state/FactoryPresets.h"

namespace halyard
{
// The position in this list is the index the functions below use, so inserting or reordering
// entries changes what a stored index means. The size must follow the list: one entry too many
// does not compile, one too few leaves a blank preset at the end. A text holds only the keys it
// sets, and the rest are simply absent from the parsed map. Pairs are split at spaces, so none may
// stand around an equals sign.
const std::array<FactoryPreset, 43> factoryPresets { {
    { "", "Default", "" },
    { "Vocals", "Vocal Classic", "time=8 hf=2 predelay=2 lowcut=150 mix=0.55" },
    { "Vocals", "Vocal Ducked Long", "time=12 hf=2 predelay=3 duck=0.5 lowcut=200 width=1.2 mix=0.6" },
    { "Vocals", "Vocal Short Thick", "time=3 lf=2 hf=3 predelay=1 lowcut=120 mix=0.5" },
    { "Vocals", "Vocal Dark Ballad", "time=14 hf=1 predelay=3 duck=0.35 lowcut=180 highcut=8000 mix=0.6" },
    { "Vocals", "Vocal Slap Room", "time=1 hf=3 predelay=0 lowcut=250 mix=0.5" },
    { "Vocals", "Backing Vocals Wide", "time=9 hf=2 predelay=2 lowcut=200 width=1.5 mix=0.6" },
    { "Vocals", "Vocal Double", "program=3 chorus=1 predelay=1 lowcut=150 mix=0.7" },
    { "Drums", "Snare Bright", "time=5 lf=0 hf=3 predelay=1 lowcut=250 mix=0.55" },
    { "Drums", "Snare Big", "time=7 hf=3 predelay=0 lowcut=200 mix=0.6" },
    { "Drums", "Drum Room Short", "time=2 lf=0 hf=2 predelay=0 lowcut=150 width=1.1 mix=0.5" },
    { "Drums", "Toms Long", "time=10 hf=1 predelay=1 lowcut=80 mix=0.55" },
    { "Drums", "Drum Bus Ambience", "time=4 lf=0 hf=2 predelay=0 lowcut=300 highcut=9000 mix=0.45" },
    { "Drums", "Percussion Air", "time=6 lf=0 hf=3 predelay=2 lowcut=400 width=1.3 mix=0.55" },
    { "Instruments", "Acoustic Guitar", "time=6 hf=2 predelay=1 lowcut=150 mix=0.5" },
    { "Instruments", "Electric Guitar Space", "time=9 hf=2 predelay=2 duck=0.4 lowcut=200 mix=0.6" },
    { "Instruments", "Piano Hall", "time=11 hf=2 predelay=2 lowcut=100 mix=0.55" },
    { "Instruments", "Strings Lush", "time=13 lf=2 hf=2 predelay=2 lowcut=120 width=1.2 mix=0.6" },
    { "Instruments", "Synth Lead Ducked", "time=10 hf=2 predelay=0 duck=0.6 presync=1 prenote=3 lowcut=250 mix=0.65" },
    { "Instruments", "Keys Warm", "time=7 lf=2 hf=1 predelay=1 highcut=7000 mix=0.5" },
    { "Instruments", "Bass Short", "time=1 lf=0 hf=2 predelay=0 lowcut=300 mix=0.4" },
    { "Spaces", "Big Hall 4.5", "time=15 hf=2 predelay=3 lowcut=80 mix=0.6" },
    { "Spaces", "Dark Cathedral", "time=15 lf=3 hf=0 predelay=3 preplus=60 highcut=6000 mix=0.65" },
    { "Spaces", "Bright Long Tail", "time=14 lf=0 hf=3 predelay=2 lowcut=200 mix=0.6" },
    { "Spaces", "Space Pad", "program=5 predelay=2 lowcut=150 width=1.3 mix=0.65" },
    { "Spaces", "Space Drone Dark", "program=5 predelay=3 lowcut=100 highcut=4000 mix=0.7" },
    { "Spaces", "Vintage Hiss Hall", "time=11 hf=1 predelay=2 noise=1 mix=0.6" },
    { "Effects", "Stereo Delay", "program=1 ldelay=47 rdelay=63 predelay=0 lowcut=200 highcut=6000 mix=0.6" },
    { "Effects", "Slapback", "program=1 ldelay=22 rdelay=24 predelay=0 lowcut=150 mix=0.55" },
    { "Effects", "Echo Repeats", "program=4 echo=40 hf=2 predelay=0 lowcut=200 mix=0.6" },
    { "Effects", "Echo Long Feedback", "program=4 echo=63 hf=3 predelay=0 highcut=5000 mix=0.6" },
    { "Effects", "Phase Soft", "program=2 phase=9 predelay=0 mix=0.8" },
    { "Effects", "Chorus Wide", "program=3 chorus=3 predelay=0 mix=0.7" },
    { "Effects", "Chorus Subtle", "program=3 chorus=0 predelay=0 mix=0.55" },
    { "Dual", "Chorus Hall",
      "time=12 hf=2 predelay=2 dual=1 routing=0 balance=0.4 program2=3 chorus2=1 predelay2=0 lowcut=120 mix=0.55" },
    { "Dual", "Echo Into Plate",
      "program=4 echo=40 hf=1 predelay=0 dual=1 routing=1 balance=0.55 program2=0 time2=8 hf2=2 predelay2=0 lowcut=200 mix=0.5" },
    { "Dual", "Vocal Throw",
      "program=4 echo=50 hf=2 predelay=0 dual=1 routing=1 balance=0.5 program2=0 time2=11 predelay2=2 duck=0.5 lowcut=250 mix=0.45" },
    { "Dual", "Slap Room",
      "program=1 ldelay=20 rdelay=26 predelay=0 dual=1 routing=0 balance=0.5 program2=0 time2=3 hf2=2 predelay2=1 lowcut=150 mix=0.5" },
    { "Dual", "Drum Room + Slap",
      "time=2 predelay=0 dual=1 routing=0 balance=0.4 program2=1 ldelay2=14 rdelay2=17 predelay2=0 lowcut=180 mix=0.4" },
    { "Dual", "Double Echo",
      "program=4 echo=24 hf=1 predelay=0 dual=1 routing=0 balance=0.5 program2=4 echo2=37 hf2=1 predelay2=0 lowcut=200 highcut=7000 mix=0.5" },
    { "Dual", "Phased Space", "program=2 phase=9 predelay=0 dual=1 routing=1 balance=0.7 program2=5 predelay2=2 lowcut=150 mix=0.6" },
    { "Dual", "Chorus Into Space",
      "program=3 chorus=2 predelay=0 dual=1 routing=1 balance=0.75 program2=5 predelay2=1 lowcut=120 width=1.2 mix=0.6" },
    { "Dual", "Ambient Wash",
      "time=14 lf=2 hf=2 predelay=3 dual=1 routing=1 balance=0.6 program2=3 chorus2=3 predelay2=0 lowcut=100 width=1.4 mix=0.65" },
} };

// "lowcut=150 mix=0.55" becomes two entries, lowcut at 150 and mix at 0.55. Keys and ranges are
// not checked here, so an unknown key or a value out of range reaches the caller as written. Where
// a key comes twice, the later value wins.
PresetValueMap parsePresetText (const juce::String& text)
{
    PresetValueMap values;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", ""))
    {
        // A position of -1 means no equals sign and 0 means no key before it; both tokens are
        // dropped, as is the empty token between two spaces. A value that does not start with a
        // number reads as 0, so "mix=" sets mix to 0.
        const auto equals = token.indexOfChar ('=');
        if (equals > 0)
            values[token.substring (0, equals)] = static_cast<float> (token.substring (equals + 1).getDoubleValue());
    }
    return values;
}

PresetValueMap parseFactoryPreset (int index)
{
    // The -1 of a failed findFactoryPreset may be passed straight in and gives an empty map. The
    // test has to precede the cast to size_t, which would turn a negative index into a huge one.
    if (index < 0 || index >= static_cast<int> (factoryPresets.size()))
        return {};
    return parsePresetText (factoryPresets[static_cast<size_t> (index)].values);
}

// The match is exact, case included: "Snare Bright" gives 8, "snare bright" gives -1. Only the
// name is compared, not the group, so a name used in two groups would find just the first.
int findFactoryPreset (const juce::String& name)
{
    for (size_t i = 0; i < factoryPresets.size(); ++i)
        if (name == factoryPresets[i].name)
            return static_cast<int> (i);
    return -1;
}
} // namespace halyard

/*
 * Holds the fixed wording and looks of the window's controls as tables and hands them out by const
 * reference. The tables are function-local statics, so a returned reference stays valid while the
 * program runs and no caller can change an entry. For the extra knobs and the bottom row the
 * editor pairs entry i with the i-th control of an array of its own, so the order of the entries
 * matters as much as their content. applyLook copies one entry into a pill, and echoRepeatsText
 * turns a knob value into the text to show.
 */
#include "editor/ControlTable.h"

#include "editor/Palette.h"
#include "editor/Pill.h"
#include "machine/SharedTables.h"
#include "processor/ParameterIds.h"

namespace hyui::controls
{
namespace param = halyard::param;
using namespace hyui::palette;

// Indexed by program, in the same order as the rows of machineKnobRoles: 0 is Reverb and 5 is
// Space.
const std::array<const char*, programCount>& programTooltips()
{
    static const std::array<const char*, programCount> tooltips {
        "Reverb: the classic program. Decay 0.4-4.5 s, low and high decay multipliers, predelay.",
        "Delay: one tap per side, 0-315 ms each.",
        "Phase: a fixed comb sweep set by the PHASE lever (moving it sweeps).",
        "Chorus: four moving taps, modes I-IV (II = a double-tracked voice).",
        "Echo: one echo with feedback; REPEATS sets how long it rings.",
        "Space: a fixed 10 s wash; only the predelay acts.",
    };
    return tooltips;
}

// One row per program, one entry per knob position. An empty entry has a null parameter and an
// empty label, so code that reads a row must check the parameter before using it as an ID.
const std::array<std::array<KnobRole, machineKnobCount>, programCount>& machineKnobRoles()
{
    // Rows may share a parameter under different labels: param::hf is HIGH DECAY in the first row
    // and REPEATS in the Echo row. The last row's DECAY has a label but no parameter, because
    // Space has nothing to set there.
    static constexpr std::array<std::array<KnobRole, machineKnobCount>, programCount> roles { {
        { { { param::time, "DECAY" }, { param::lf, "LOW DECAY" }, { param::hf, "HIGH DECAY" }, { param::predelay, "PREDELAY" } } },
        { { { param::ldelay, "DELAY LEFT" }, { param::rdelay, "DELAY RIGHT" }, {}, { param::predelay, "PREDELAY" } } },
        { { { param::phase, "PHASE" }, {}, {}, { param::predelay, "PREDELAY" } } },
        { { { param::chorus, "MODE" }, {}, {}, { param::predelay, "PREDELAY" } } },
        { { { param::echo, "ECHO TIME" }, { param::hf, "REPEATS" }, {}, { param::predelay, "PREDELAY" } } },
        { { { nullptr, "DECAY" }, {}, {}, { param::predelay, "PREDELAY" } } },
    } };
    return roles;
}

// arcOrigin is the proportion of the travel where the lit arc starts: 0 grows from the left end, 1
// from the right end (HIGH CUT, off at the right) and 0.5 from the middle (WIDTH). PRE+ must stay
// at index 3, which the editor treats specially.
const std::array<KnobLook, 6>& extraKnobs()
{
    static const std::array<KnobLook, 6> knobs { {
        { param::duck, "DUCK", 0.0f, 1.0f, "Duck: the reverb dips while the input plays and blooms back in the gaps (0 = off)." },
        { param::lowcut, "LOW CUT", 0.0f, 1.0f, "Low cut on the reverb only: keeps the low end of the mix clean (Off at the left)." },
        { param::highcut, "HIGH CUT", 1.0f, 1.0f, "High cut on the reverb only: a darker tail (Off at the right)." },
        { param::preplus, "PRE+", 0.0f, 1.0f, "Pre+: extra predelay before the machine, in ms or in time with the song (SYNC)." },
        { param::width, "WIDTH", 0.5f, 1.0f,
          "Width of the reverb: 0 = mono, 100 % = as the machine, 200 % = wider. The mono sum stays the same." },
        { param::mix, "MIX", 0.0f, -3.0f, "Mix of dry and wet (in use when WET ONLY is off)." },
    } };
    return knobs;
}

// The id serves as component ID and, except for "power", as the parameter to attach. "power" names
// no parameter, so the editor leaves that pill unattached and drives it from the bypass parameter.
const std::array<PillLook, 5>& bottomRow()
{
    static const std::array<PillLook, 5> pills { {
        { param::wetonly, "WET ONLY", amber, 13.0f,
          "Wet only: the reverb alone, for a send / aux. Off: MIX blends it with the dry signal." },
        { param::noise, "NOISE", amber, 13.0f, "The converter hiss of the machine (off by default)." },
        { param::outputs, "REAR", labelGrey, 13.0f,
          "The machine had two output pairs: FRONT (the usual one) or REAR (a different stereo picture)." },
        { "power", "POWER", blue, 13.0f, "Power: off = the input passes untouched." },
        { param::presync, "SYNC", blue, 12.0f, "Pre+ in time with the song (note values) instead of milliseconds." },
    } };
    return pills;
}

const std::array<PillLook, 5>& slotRow()
{
    static const std::array<PillLook, 5> pills { {
        { "slotA", "A", amber, 11.5f, "Settings A" },
        { "slotB", "B", amber, 11.5f, "Settings B" },
        { "copy", "COPY", bright, 11.5f, "Copy these settings into the other slot (A to B or B to A)." },
        { "undo", "UNDO", bright, 11.5f, "Undo the last change" },
        { "redo", "REDO", bright, 11.5f, "Redo" },
    } };
    return pills;
}

// The escaped bytes in the "series" entry are the UTF-8 form of a right arrow, which is why the
// text has to pass through fromUTF8.
const std::array<PillLook, 5>& dualRow()
{
    static const std::array<PillLook, 5> pills { {
        { param::dual, "DUAL", blue, 12.5f,
          "Dual: a second machine with a program and levers of its own, at the same time (off = one machine, as the hardware)." },
        { "machine1", "MACHINE 1", amber, 12.5f, "Show the first machine's program and levers." },
        { "machine2", "MACHINE 2", blue, 12.5f, "Show the second machine's program and levers (DUAL on)." },
        { "parallel", "1 + 2", blue, 12.5f, "Parallel: both machines get the input (e.g. a chorus beside a reverb)." },
        { "series", "1 \xe2\x86\x92 2", blue, 12.5f,
          "Series: the second machine gets the first one's output (e.g. an echo into a reverb)." },
    } };
    return pills;
}

// The text is only a starting value; the editor replaces it with the current percentage whenever
// it is resized.
const PillLook& windowSizeButton()
{
    static const PillLook pill { "windowSize", "100 %", bright, 10.0f, "Window size" };
    return pill;
}

// A const at namespace scope has internal linkage by default. The extern declarations in the
// header give these constants external linkage, so that include must stay.
const char* const balanceTooltip =
    "Balance: how much of each machine you hear (equal power; left end = the first only, right end = the second only).";
const char* const mixLockTooltip = "MIX LOCK: presets keep this mix";
const char* const inputMeterTooltip =
    "Input level against the clip point of the machine's converter (0 dB = clip; CLIP lights when it clips).";
const char* const presetBoxTooltip = "Presets: click for the list, arrows step through them";
const char* const spaceDecayText = "10 s fixed";
const char* const spaceDecayTooltip = "Space has one fixed 10 s decay; only the predelay acts.";
const char* const echoRepeatsTooltip = "Echo: how much of each echo comes back (the loop gain).";

void applyLook (Pill& pill, const PillLook& look)
{
    // Decoding as UTF-8 keeps characters beyond ASCII intact, such as the arrow in the "series"
    // pill.
    pill.text = juce::String::fromUTF8 (look.text);
    pill.onColour = look.colour;
    pill.fontSize = look.fontSize;
    pill.setTooltip (juce::String::fromUTF8 (look.tooltip));
    pill.setComponentID (look.id);
}

juce::String echoRepeatsText (double value)
{
    // Rounds to the nearest step and clamps it to 0-3 before indexing: 1.7 reads step 2, and 5
    // reads step 3. The sign of the gain is dropped, so a gain of -0.5 would show as "50 %".
    const auto step = static_cast<size_t> (juce::jlimit (0, 3, juce::roundToInt (value)));
    return juce::String (juce::roundToInt (std::abs (halyard::echoFeedbackGains[step]) * 100.0f)) + " %";
}
} // namespace hyui::controls

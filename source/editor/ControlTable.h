#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// What the window's controls say and how they look: labels, tooltips, colours and the
// parameter each one shows.
namespace hyui
{
class Pill;
}

namespace hyui::controls
{
struct PillLook
{
    const char* id;
    const char* text;
    juce::Colour colour;
    float fontSize;
    const char* tooltip;
};

struct KnobLook
{
    const char* id;
    const char* label;
    float arcOrigin;
    float gapAbove;
    const char* tooltip;
};

// What one of the four machine knobs does in a program.
struct KnobRole
{
    const char* parameter = nullptr; // none: the position is not used by the program
    const char* label = "";
};

constexpr size_t programCount = 6;
constexpr size_t machineKnobCount = 4;

const std::array<const char*, programCount>& programTooltips();
const std::array<std::array<KnobRole, machineKnobCount>, programCount>& machineKnobRoles();

// DUCK, LOW CUT, HIGH CUT, PRE+, WIDTH, MIX.
const std::array<KnobLook, 6>& extraKnobs();

// WET ONLY, NOISE, REAR/FRONT, POWER, SYNC.
const std::array<PillLook, 5>& bottomRow();

// A, B, COPY, UNDO, REDO.
const std::array<PillLook, 5>& slotRow();

// DUAL, MACHINE 1, MACHINE 2, 1 + 2, 1 -> 2.
const std::array<PillLook, 5>& dualRow();

const PillLook& windowSizeButton();

extern const char* const balanceTooltip;
extern const char* const mixLockTooltip;
extern const char* const inputMeterTooltip;
extern const char* const presetBoxTooltip;
extern const char* const spaceDecayText;
extern const char* const spaceDecayTooltip;
extern const char* const echoRepeatsTooltip;

// Gives the pill its text, colour, font size, tooltip and component ID.
void applyLook (Pill& pill, const PillLook& look);

// The echo's loop gain at the REPEATS step, as a percentage.
juce::String echoRepeatsText (double value);
} // namespace hyui::controls

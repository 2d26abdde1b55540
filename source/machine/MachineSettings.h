#pragma once

#include <cstdint>

namespace halyard
{
// The programs of the machine, in lever order.
enum class ProgramId : int32_t
{
    reverb = 0,
    delay = 1,
    phase = 2,
    chorus = 3,
    echo = 4,
    space = 5
};

// One machine's settings as the processor fills them from the parameters (levers as nearest integers).
// Every lever is clamped to its range where the machine uses it.
struct MachineSettings
{
    int32_t program = 0;   // ProgramId
    int32_t time = 10;     // Reverb decay step 0..15
    int32_t lf = 1;        // Reverb low decay multiplier step 0..3
    int32_t hf = 2;        // Reverb high decay multiplier step 0..3; on Echo the REPEATS step
    int32_t predelay = 2;  // predelay step 0..3, every program
    int32_t ldelay = 0;    // Delay left step 0..63
    int32_t rdelay = 0;    // Delay right step 0..63
    int32_t phase = 0;     // Phase step 0..15
    int32_t chorus = 0;    // Chorus mode 0..3 (I to IV)
    int32_t echo = 0;      // Echo time step 0..63
    int32_t outputs = 1;   // 0 = REAR pair, any other value = FRONT pair
    int32_t noise = 0;     // converter hiss on when not 0
    float mix = 0.458832f; // 0..1 through the mix law
    bool wetonly = false;  // wet gain 1, dry gain 0
    bool active = true;    // when false: wet gain 0, dry gain 1

    bool operator== (const MachineSettings&) const = default;
};
} // namespace halyard

#pragma once

#include <array>
#include <string_view>

namespace halyard
{
// Host order of every parameter; hosts, saved projects and presets refer to them by these identifiers.
inline constexpr std::array<std::string_view, 35> parameterIds {
    "program", "time",    "lf",      "hf",     "predelay", "ldelay",    "rdelay",  "phase",  "chorus",
    "echo",    "outputs", "mix",     "wetonly", "noise",   "bypass",    "duck",    "lowcut", "highcut",
    "preplus", "presync", "prenote", "width",  "dual",     "routing",   "balance", "program2", "time2",
    "lf2",     "hf2",     "predelay2", "ldelay2", "rdelay2", "phase2",  "chorus2", "echo2"
};

inline constexpr int parameterVersionHint = 1;

// The cut filters are off at these values; their texts read "Off" at the same points.
inline constexpr float lowCutOffBelow = 20.002f;
inline constexpr float highCutOffAbove = 19998.0f;
} // namespace halyard

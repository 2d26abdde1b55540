#pragma once

#include <array>
#include <string_view>

namespace halyard
{
// The parameters' identifiers: hosts, saved projects and presets refer to them by these.
namespace param
{
    // Machine 1, then the extras, then machine 2, whose levers carry the suffix "2".
    inline constexpr const char* program = "program";
    inline constexpr const char* time = "time";
    inline constexpr const char* lf = "lf";
    inline constexpr const char* hf = "hf";
    inline constexpr const char* predelay = "predelay";
    inline constexpr const char* ldelay = "ldelay";
    inline constexpr const char* rdelay = "rdelay";
    inline constexpr const char* phase = "phase";
    inline constexpr const char* chorus = "chorus";
    inline constexpr const char* echo = "echo";
    inline constexpr const char* outputs = "outputs";
    inline constexpr const char* mix = "mix";
    inline constexpr const char* wetonly = "wetonly";
    inline constexpr const char* noise = "noise";
    inline constexpr const char* bypass = "bypass";
    inline constexpr const char* duck = "duck";
    inline constexpr const char* lowcut = "lowcut";
    inline constexpr const char* highcut = "highcut";
    inline constexpr const char* preplus = "preplus";
    inline constexpr const char* presync = "presync";
    inline constexpr const char* prenote = "prenote";
    inline constexpr const char* width = "width";
    inline constexpr const char* dual = "dual";
    inline constexpr const char* routing = "routing";
    inline constexpr const char* balance = "balance";
    inline constexpr const char* program2 = "program2";
    inline constexpr const char* time2 = "time2";
    inline constexpr const char* lf2 = "lf2";
    inline constexpr const char* hf2 = "hf2";
    inline constexpr const char* predelay2 = "predelay2";
    inline constexpr const char* ldelay2 = "ldelay2";
    inline constexpr const char* rdelay2 = "rdelay2";
    inline constexpr const char* phase2 = "phase2";
    inline constexpr const char* chorus2 = "chorus2";
    inline constexpr const char* echo2 = "echo2";

    // The second machine's lever of the same name.
    inline constexpr const char* secondMachineSuffix = "2";
} // namespace param

// Host order of every parameter.
inline constexpr std::array<std::string_view, 35> parameterIds {
    param::program, param::time,     param::lf,       param::hf,      param::predelay, param::ldelay,    param::rdelay,
    param::phase,   param::chorus,   param::echo,     param::outputs, param::mix,      param::wetonly,   param::noise,
    param::bypass,  param::duck,     param::lowcut,   param::highcut, param::preplus,  param::presync,   param::prenote,
    param::width,   param::dual,     param::routing,  param::balance, param::program2, param::time2,     param::lf2,
    param::hf2,     param::predelay2, param::ldelay2, param::rdelay2, param::phase2,   param::chorus2,   param::echo2
};

inline constexpr int parameterVersionHint = 1;

// The cut filters are off at these values; their texts read "Off" at the same points.
inline constexpr float lowCutOffBelow = 20.002f;
inline constexpr float highCutOffAbove = 19998.0f;
} // namespace halyard

#pragma once

// Tables shared by the engine, the parameter texts and the editor.

#include <array>
#include <string_view>

namespace halyard
{
inline constexpr std::array<std::string_view, 6> programNames { "Reverb", "Delay", "Phase", "Chorus", "Echo", "Space" };

inline constexpr std::array<std::string_view, 16> decayNames { "0.4 s", "0.6 s", "0.8 s", "1.0 s", "1.2 s", "1.5 s",
                                                               "1.8 s", "2.0 s", "2.2 s", "2.5 s", "2.8 s", "3.0 s",
                                                               "3.2 s", "3.6 s", "4.0 s", "4.5 s" };

inline constexpr std::array<std::string_view, 4> lowDecayNames { "x 0.5", "x 1.0", "x 1.5", "x 2.0" };
inline constexpr std::array<std::string_view, 4> highDecayNames { "x 0.25", "x 0.33", "x 0.50", "max" };
inline constexpr std::array<std::string_view, 4> predelayNames { "0 ms", "20 ms", "40 ms", "60 ms" };
inline constexpr std::array<std::string_view, 4> chorusNames { "I", "II", "III", "IV" };
inline constexpr std::array<std::string_view, 2> outputsNames { "Rear", "Front" };
inline constexpr std::array<std::string_view, 2> routingNames { "Parallel", "Series" };

inline constexpr std::array<std::string_view, 10> noteNames { "1/64", "1/32", "1/16T", "1/16", "1/8T",
                                                              "1/16D", "1/8", "1/4T", "1/8D", "1/4" };

// Length of each note value in quarter notes ("T" is two thirds, "D" three halves of the plain value).
inline constexpr std::array<double, 10> noteBeats { 0.0625, 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0,
                                                    0.375,  0.5,   2.0 / 3.0, 0.75, 1.0 };

// Wet gain of the mix law at mix = index / 10; linear in between.
inline constexpr std::array<float, 11> mixLaw { 0.0f,  0.019f, 0.042f, 0.07f,  0.105f, 0.15f,
                                                0.209f, 0.292f, 0.414f, 0.614f, 1.0f };

// Echo's loop gain at each REPEATS step (the High decay lever on Echo); each echo comes back inverted.
inline constexpr std::array<float, 4> echoFeedbackGains { -0.4076f, -0.5933f, -0.75f, -0.9064f };

// Phase lever delays in program ticks (1/24000 s).
inline constexpr std::array<int, 16> phaseTable { 0,   1,   5,   9,   18,  37,  76,  142,
                                                  214, 281, 320, 339, 348, 352, 355, 357 };

inline constexpr int numDelaySteps = 64;

// Wet gain of the mix law for mix in 0..1 (single precision, as the machine computes it).
float mixLawGain (float mix) noexcept;
} // namespace halyard

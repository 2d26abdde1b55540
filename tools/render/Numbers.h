#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <optional>

namespace render
{
// The whole text as a finite decimal number, or nothing ("12", "-3.5", "1e3"; not "12ms").
inline std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod (trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

inline double decibels (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -999.0; }

// "-3.1 dBFS", or "-inf dBFS" for silence.
inline juce::String levelText (double gain) { return (gain > 0.0 ? juce::String (decibels (gain), 1) : juce::String ("-inf")) + " dBFS"; }
} // namespace render

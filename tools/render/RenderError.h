#pragma once

#include <stdexcept>
#include <string>

namespace render
{
// What the exit code tells a script that called the renderer.
enum class Failure
{
    input = 1,   // the input file is missing, unreadable or not usable audio
    usage = 2,   // a bad option, preset, parameter or value
    output = 3,  // an output file or its folder cannot be written
    plugin = 4   // the plug-in does not load or refuses the layout
};

// A problem the user can fix; main prints its one-line message and exits with its code.
struct RenderError : std::runtime_error
{
    RenderError (Failure kind, const std::string& message) : std::runtime_error (message), failure (kind) {}
    int exitCode() const noexcept { return static_cast<int> (failure); }
    Failure failure;
};
} // namespace render

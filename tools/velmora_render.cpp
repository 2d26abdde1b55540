// Renders audio files through Velmora from a terminal: velmora-render --help

#include "render/Commands.h"
#include "render/RenderError.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    // Must stay alive until the command has finished, as JUCE's message manager depends on it.
    juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        // Errors from parsing and from running reach the same handler, and the exception itself
        // carries the exit code.
        render::runCommand (render::parseOptions (arguments));
        return 0;
    }
    catch (const render::RenderError& error)
    {
        std::cerr << "velmora-render: " << error.what() << "\n";
        return error.exitCode();
    }
}

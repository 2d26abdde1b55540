#include "render/Progress.h"

#include <cstdio>
#include <unistd.h>

namespace render
{
ProgressBar::ProgressBar (juce::String text, bool quiet) : label (std::move (text)), enabled (! quiet && isatty (STDERR_FILENO) != 0) {}

ProgressBar::~ProgressBar()
{
    if (! drawn)
        return;
    lastDrawn = 0;
    show (1.0);
    std::fputs ("\n", stderr);
}

void ProgressBar::printAbove (const juce::String& line)
{
    if (drawn)
        std::fputs ("\r\033[K", stderr);
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    std::fflush (stderr);
    lastDrawn = 0;
}

void ProgressBar::show (double fraction)
{
    const auto now = juce::Time::getMillisecondCounter();
    if (! enabled || now - started < 1000 || now - lastDrawn < 100)
        return;
    lastDrawn = now;
    drawn = true;

    constexpr int width = 40;
    const int filled = juce::jlimit (0, width, static_cast<int> (fraction * width));
    const auto bar = juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled);
    std::fprintf (stderr, "\r%s [%s] %3d%%", label.toRawUTF8(), bar.toRawUTF8(), static_cast<int> (fraction * 100.0));
    std::fflush (stderr);
}
} // namespace render

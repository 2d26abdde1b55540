// A host closes a plug-in's library when the last of its instances is gone, and may open it again
// many times in one session. Velmora.vst3 is opened, processed, shown, closed and unloaded again
// and again in this process, through a VST3 host with no framework of its own: each time the
// library must leave the process, and the process must not grow from one round to the next.
// Runs on a virtual display (xvfb-run).

#include <gtest/gtest.h>

// After the test framework: X's headers define None as a macro.
#include "RawVst3Host.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
std::string libraryUnderTest()
{
    const auto* named = std::getenv ("VELMORA_TEST_VST3");
    const std::filesystem::path bundle (named != nullptr ? named : VELMORA_VST3_BUNDLE);
    return std::filesystem::canonical (bundle / "Contents" / "x86_64-linux" / "Velmora.so").string();
}

// How many rounds to run: 50, or VELMORA_UNLOAD_ROUNDS (fewer under valgrind, which checks the
// memory itself).
int roundsToRun()
{
    const auto* named = std::getenv ("VELMORA_UNLOAD_ROUNDS");
    return named != nullptr ? std::atoi (named) : 50;
}

bool isMapped (const std::string& path)
{
    std::ifstream maps ("/proc/self/maps");
    for (std::string line; std::getline (maps, line);)
        if (line.find (path) != std::string::npos)
            return true;
    return false;
}

struct Footprint
{
    long residentKilobytes = 0;
    int mappedRegions = 0;
};

// The heap's free pages are given back to the system first, so that the reading follows what the
// process holds rather than what the allocator happens to keep.
Footprint footprintNow()
{
    malloc_trim (0);
    Footprint now;
    std::ifstream status ("/proc/self/status");
    for (std::string line; std::getline (status, line);)
        if (line.starts_with ("VmRSS:"))
            now.residentKilobytes = std::stol (line.substr (6));
    std::ifstream maps ("/proc/self/maps");
    for (std::string line; std::getline (maps, line);)
        ++now.mappedRegions;
    return now;
}

// The host's own connection to the display. Like a DAW, the host carries on past X errors.
class HostDisplay
{
public:
    HostDisplay() : display (XOpenDisplay (nullptr)) { XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; }); }
    ~HostDisplay()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Display* get() const { return display; }

private:
    Display* display;
};

// One round as a session goes: the library opened, one instance made and processed, its window
// shown in the host's, then everything closed and the library unloaded.
void runOneRound (const std::string& library, Display* display, rawhost::HostApplication& host, rawhost::RunLoop& runLoop)
{
    rawhost::Module module (library);
    ASSERT_TRUE (module.isOpen()) << module.getError();

    rawhost::Plugin plugin (module.getFactory(), host);
    ASSERT_TRUE (plugin.isValid());
    ASSERT_TRUE (plugin.process (48000.0, 512, 8));

    rawhost::Editor editor (plugin.getController(), display, runLoop);
    ASSERT_TRUE (editor.isAttached());
    ASSERT_TRUE (editor.runUntilShown (std::chrono::seconds (10))) << "the window did not show";
}

// The rounds up to the settled one warm up what the process keeps for good whoever its guest is:
// the X libraries the plug-in opens, the C library's and X's caches, the heap's arenas.
constexpr int settledRound = 20;

// Even with the heap trimmed, the footprint moves by some tens of kB from one round to the next,
// so each side of the comparison is the highest level of ten rounds: what a round leaves behind
// raises that level for good. (Untrimmed, it swung by 3 MB as the heap kept pages or gave them back.)
constexpr int roundsCompared = 10;

// From the settled rounds to the last ones, 30 rounds, the process may grow by 1 MB at most and by
// two mapped regions. What a round leaves behind when something of the plug-in stays is far more:
// its window's panel picture alone decodes to 10 MB, and a thread left running maps its stack.
constexpr long residentGrowthAllowedKilobytes = 1024;
constexpr int regionGrowthAllowed = 2;

Footprint highest (const Footprint& a, const Footprint& b)
{
    return { std::max (a.residentKilobytes, b.residentKilobytes), std::max (a.mappedRegions, b.mappedRegions) };
}

TEST (Vst3Unload, EachRoundOfLoadProcessShowAndCloseLeavesNothingBehind)
{
    HostDisplay display;
    ASSERT_NE (display.get(), nullptr) << "no X display: run under xvfb-run";
    const auto library = libraryUnderTest();
    const auto rounds = roundsToRun();
    rawhost::HostApplication host;
    rawhost::RunLoop runLoop;

    Footprint settled, last;
    for (int round = 1; round <= rounds; ++round)
    {
        runOneRound (library, display.get(), host, runLoop);
        ASSERT_FALSE (testing::Test::HasFatalFailure()) << "round " << round;
        ASSERT_FALSE (runLoop.isInUse()) << "the plug-in left a handler in the host's run loop in round " << round;
        ASSERT_FALSE (isMapped (library)) << "the library stayed loaded after round " << round;
        if (round > settledRound - roundsCompared && round <= settledRound)
            settled = highest (settled, footprintNow());
        if (round > rounds - roundsCompared)
            last = highest (last, footprintNow());
    }

    if (rounds >= settledRound + roundsCompared)
    {
        EXPECT_LE (last.residentKilobytes - settled.residentKilobytes, residentGrowthAllowedKilobytes)
            << "at most " << settled.residentKilobytes << " kB in rounds " << settledRound - roundsCompared + 1 << " to "
            << settledRound << ", up to " << last.residentKilobytes << " kB in the last " << roundsCompared;
        EXPECT_LE (last.mappedRegions - settled.mappedRegions, regionGrowthAllowed)
            << "at most " << settled.mappedRegions << " regions in rounds " << settledRound - roundsCompared + 1 << " to "
            << settledRound << ", up to " << last.mappedRegions << " in the last " << roundsCompared;
    }
}
} // namespace

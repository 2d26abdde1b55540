#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace daw
{
// One run of ardour7-lua: what it printed, and whether it ended by itself.
struct ArdourRun
{
    juce::String output;
    bool finished = false; // reported "done"
    bool timedOut = false;
    int exitCode = -1; // -1 when killed by a signal
    juce::String repeatedAfter; // what the first run ended with, when it crashed and was repeated
    juce::String backtrace; // of every thread, taken before a hung run was killed

    // The values of every "velmora KEY ..." line, in order.
    juce::StringArray values (const juce::String& key) const;
    juce::String value (const juce::String& key) const { return values (key)[0]; }
    juce::String describe() const;
};

// A private HOME with the built plug-ins installed as a user installs them, Ardour's VST3 cache
// written by its scanner, and an export preset for 32-bit float WAV; Ardour runs headless in it,
// one process per step, each under a deadline.
class ArdourRig
{
public:
    ArdourRig();
    ~ArdourRig();

    juce::File folder (const juce::String& name) const { return home.getChildFile (name); }

    // Runs one of the scripts in tests/daw with the arguments after the script library's path.
    // A run that Ardour ended with a crash is run once more: Ardour 7.3's export now and then
    // corrupts its heap, with Velmora's VST3, its LV2 or no plug-in at all, and Ardour aborts in
    // the export or when it stops its engine after it. `beforeEachRun` clears what a first run
    // left; the result says a run was repeated.
    ArdourRun run (const juce::String& script, const juce::StringArray& arguments, std::function<void()> beforeEachRun = {}) const;

    static constexpr const char* floatExportPreset = "6f0c6e0a-3c41-4a52-9a1d-7e1d0b2a9c11";

private:
    ArdourRun runOnce (const juce::StringArray& command) const;
    void install() const;

    juce::File home;
};

// Audio files, as JUCE reads and writes them.
juce::AudioBuffer<float> readWav (const juce::File& file, double* rate = nullptr);
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate);

// Ardour records a stereo take as one mono file per side; replaces both with the signal's sides.
bool replaceTake (const juce::File& session, const juce::AudioBuffer<float>& signal, double rate);

// The plug-in state Ardour saved for an LV2 instance in a session (its newest state folder).
juce::MemoryBlock savedLv2State (const juce::File& session);
} // namespace daw

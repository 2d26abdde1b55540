/*
 * Runs Ardour's Lua tool in a throwaway home folder and gathers what each run printed and how it
 * ended. The constructor fills that folder and has the VST3 scanned; after that, run builds the
 * command and runOnce starts it with its output sent to a log file, waits for it and reads the log
 * back. Scripts report through lines that start with "velmora", which values picks out by key. The
 * free functions at the end exchange audio and plug-in state with the sessions such runs leave on
 * disk.
 */
#include "ArdourRig.h"

#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace daw
{
namespace
{
// A step takes a few seconds; a run still going after this has hung.
constexpr auto runDeadline = std::chrono::seconds (30);

juce::File scriptFolder() { return juce::File (VELMORA_DAW_SCRIPTS); }

// Keeps the files' times: Ardour trusts its scanner's cache only when it is newer than the
// plug-in's binary, to the second.
void copyFolder (const juce::File& from, const juce::File& to)
{
    // The parent must exist for cp, and the target itself must not: cp would then put the copy
    // inside it instead of giving it that name.
    to.getParentDirectory().createDirectory();
    juce::ChildProcess copy;
    copy.start (juce::StringArray { "cp", "-a", from.getFullPathName(), to.getFullPathName() });
    copy.waitForProcessToFinish (30000);
}

struct Child
{
    pid_t pid = -1;
    int status = 0;
};

// Everything the child needs is made before the fork: the test's other threads may hold the
// allocator's lock at that moment.
Child spawn (const juce::StringArray& command, const juce::File& log)
{
    std::vector<std::string> words;
    for (const auto& word : command)
        words.push_back (word.toStdString());
    // These pointers lead into the strings in words, so words must not change or go out of scope
    // before the exec. The null pointer at the end marks the end of the arguments for execvp.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);
    // The descriptor closes itself on exec, but the copies dup2 makes do not inherit that flag, so
    // the new program keeps just its standard output and error on the log.
    const int out = open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    Child child;
    child.pid = fork();
    if (child.pid == 0)
    {
        dup2 (out, STDOUT_FILENO);
        dup2 (out, STDERR_FILENO);
        execvp (argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and the stream buffers the
        // child inherited from the test process, which exit would run and flush a second time.
        _exit (127);
    }
    close (out);
    return child;
}

// Polls without blocking so that the deadline can be kept. On true the child is reaped and its
// status filled in; on false it has not been reaped, and the caller has to end it and collect it.
bool waitUntil (Child& child, std::chrono::steady_clock::time_point deadline)
{
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid (child.pid, &child.status, WNOHANG) == child.pid)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return false;
}

// Batch mode makes gdb quit after its one command, which ends the output being read here. Only
// thread headings and stack frames are kept, so gdb's loading messages do not bury them.
juce::String threadBacktraces (pid_t pid)
{
    juce::ChildProcess gdb;
    if (! gdb.start (juce::StringArray { GDB, "-p", juce::String (pid), "-batch", "-ex", "thread apply all bt 25" }))
        return "(no gdb to show where it hung)";
    juce::StringArray frames;
    for (const auto& line : juce::StringArray::fromLines (gdb.readAllProcessOutput()))
        if (line.startsWith ("Thread ") || line.startsWith ("#"))
            frames.add (line);
    return frames.joinIntoString ("\n");
}
} // namespace

juce::StringArray ArdourRun::values (const juce::String& key) const
{
    juce::StringArray found;
    // The space after the key keeps a longer key with the same beginning from matching: "velmora
    // latency 33" gives "33" for "latency" and nothing for "lat".
    const auto prefix = "velmora " + key + " ";
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith (prefix))
            found.add (line.fromFirstOccurrenceOf (prefix, false, false));
    return found;
}

juce::String ArdourRun::describe() const
{
    auto text = timedOut ? juce::String ("Ardour hung and was killed") : "Ardour exited with " + juce::String (exitCode);
    text << "\n--- output ---\n" << output;
    if (backtrace.isNotEmpty())
        text << "\n--- threads when killed ---\n" << backtrace;
    if (repeatedAfter.isNotEmpty())
        text << "\n--- the run before, which crashed ---\n" << repeatedAfter;
    return text;
}

ArdourRig::ArdourRig()
    : home (testsupport::makeTemporaryFolder ("velmora-daw"))
{
    install();
}

ArdourRig::~ArdourRig() { home.deleteRecursively(); }

// The same places scripts/install.sh fills, inside the private HOME.
void ArdourRig::install() const
{
    copyFolder (juce::File (VELMORA_VST3_BUNDLE), home.getChildFile (".vst3/Velmora.vst3"));
    copyFolder (juce::File (VELMORA_LV2_BUNDLE), home.getChildFile (".lv2/Velmora.lv2"));
    copyFolder (juce::File (VELMORA_VST3_PRESETS), home.getChildFile (".vst3/presets/TARNE AUDIO/Velmora"));
    const auto exportPresets = home.getChildFile (".config/ardour7/export");
    exportPresets.createDirectory();
    scriptFolder().getChildFile ("float-export.preset").copyFileTo (exportPresets.getChildFile ("float-export.preset"));

    // The Lua tool reads Ardour's VST3 cache but does not scan.
    juce::ChildProcess scanner;
    // Comes after the VST3 bundle is copied, since it scans that copy, and runs with the private
    // HOME so that it works on the same home folder as the later runs.
    scanner.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(), "LD_LIBRARY_PATH=" + juce::File (ARDOUR_VST3_SCANNER).getParentDirectory().getFullPathName(),
                                       ARDOUR_VST3_SCANNER, "-q", home.getChildFile (".vst3/Velmora.vst3").getFullPathName() });
    scanner.waitForProcessToFinish (30000);
}

ArdourRun ArdourRig::run (const juce::String& script, const juce::StringArray& arguments, std::function<void()> beforeEachRun) const
{
    // A display name that names no display: on loading, the LV2's framework starts a message
    // thread that opens DISPLAY, or ":0.0" when it is unset (another test's Xvfb, at times), and
    // libX11 ends the whole process when that connection breaks.
    juce::StringArray command { "env", "DISPLAY=none", "HOME=" + home.getFullPathName(), ARDOUR_LUA,
                                scriptFolder().getChildFile (script).getFullPathName(), scriptFolder().getChildFile ("daw.lua").getFullPathName() };
    command.addArray (arguments);
    juce::String firstRun;
    for (int attempt = 0;; ++attempt)
    {
        if (beforeEachRun)
            beforeEachRun();
        auto result = runOnce (command);
        // A crash is a death by signal, or a nonzero exit after the script had already reported
        // done. A script that exits with 1 before that has failed by itself and is returned at
        // once, as is a hung run, whose exit code is also -1 and which therefore needs the
        // timedOut test.
        const bool crashed = ! result.timedOut && (result.exitCode == -1 || (result.finished && result.exitCode != 0));
        // Attempt 1 is the second run, whose result is returned whatever it is. When the first run
        // did not crash, firstRun is still empty and so is repeatedAfter.
        if (! crashed || attempt == 1)
        {
            result.repeatedAfter = firstRun;
            return result;
        }
        firstRun = result.describe();
        std::cerr << "Ardour crashed; running the step once more. The first run:\n" << firstRun << "\n";
    }
}

ArdourRun ArdourRig::runOnce (const juce::StringArray& command) const
{
    // A new name for each run, so a repeated step does not overwrite the log of the first.
    const auto log = home.getNonexistentChildFile ("ardour", ".log");
    auto child = spawn (command, log);
    ArdourRun result;
    if (! waitUntil (child, std::chrono::steady_clock::now() + runDeadline))
    {
        result.timedOut = true;
        // gdb can attach only to a living process, so this must come before the kill. The env
        // command replaces itself with the program it starts, so the pid is that program's own.
        result.backtrace = threadBacktraces (child.pid);
        kill (child.pid, SIGKILL);
        // Waits without a deadline, as SIGKILL cannot be ignored; it removes the zombie and
        // ensures that the process has stopped writing before the log is read.
        waitpid (child.pid, &child.status, 0);
    }
    else if (WIFEXITED (child.status))
    {
        // A child ended by a signal skips this and keeps the default of -1, which run takes for a
        // crash.
        result.exitCode = WEXITSTATUS (child.status);
    }
    result.output = log.loadFileAsString();
    result.finished = result.output.contains ("velmora done");
    return result;
}

juce::AudioBuffer<float> readWav (const juce::File& file, double* rate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    // Content that is not a WAV gives an empty buffer and leaves the caller's rate untouched.
    if (reader == nullptr)
        return {};
    if (rate != nullptr)
        *rate = reader->sampleRate;
    juce::AudioBuffer<float> samples (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
    return samples;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate)
{
    // JUCE's file stream continues at the end of an existing file, so without this the new audio
    // would be appended to the old.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // JUCE writes 32-bit WAV as floating point. The writer owns the stream once it is created and
    // completes the header when it is destroyed on return.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, static_cast<unsigned int> (samples.getNumChannels()), 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

// The signal needs two channels. Each take is overwritten under its own name, so the session still
// finds it; files with neither suffix are left alone. Anything but two successful writes gives
// false, such as a missing side or a third matching take.
bool replaceTake (const juce::File& session, const juce::AudioBuffer<float>& signal, double rate)
{
    const auto takes = session.getChildFile ("interchange").findChildFiles (juce::File::findFiles, true, "*.wav");
    int replaced = 0;
    for (const auto& take : takes)
    {
        const int side = take.getFileNameWithoutExtension().endsWith ("%L") ? 0 : take.getFileNameWithoutExtension().endsWith ("%R") ? 1 : -1;
        if (side < 0)
            continue;
        juce::AudioBuffer<float> mono (1, signal.getNumSamples());
        mono.copyFrom (0, 0, signal, side, 0, signal.getNumSamples());
        replaced += writeWav (take, mono, rate) ? 1 : 0;
    }
    return replaced == 2;
}

juce::MemoryBlock savedLv2State (const juce::File& session)
{
    // Ardour numbers the folders state1, state2, ... and keeps an unchanged state in the older one.
    juce::File newest;
    // Natural order puts state10 after state9, where plain text order would put it before. Folder
    // names are compared across the session's whole plugins folder, so this suits a session with
    // one LV2 instance.
    for (const auto& state : session.getChildFile ("plugins").findChildFiles (juce::File::findFiles, true, "state.ttl"))
        if (newest == juce::File() || state.getParentDirectory().getFileName().compareNatural (newest.getParentDirectory().getFileName()) > 0)
            newest = state;

    const auto text = newest.loadFileAsString();
    // The value between the quotes is in JUCE's own Base64 form, which puts the byte count in
    // front. With no state file the text is empty, and so is the block returned.
    const auto encoded = text.fromFirstOccurrenceOf (":StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    juce::MemoryBlock state;
    state.fromBase64Encoding (encoded);
    return state;
}
} // namespace daw

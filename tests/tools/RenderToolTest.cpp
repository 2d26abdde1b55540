/*
 * Runs the command-line renderer as a child process and judges it by its exit code, its printed
 * text and the files it leaves. Most tests write synthetic WAV files into a temporary folder of
 * their own, call the tool on them and read the result back. Where exact sound matters, the same
 * signal also goes through a HalyardProcessor inside the test program, block by block, and the two
 * results must be equal. State blocks are passed in both directions between the tool and that
 * processor. The last tests cover refused input and batches, including which files may exist
 * afterwards.
 */
#include "processor/HalyardProcessor.h"
#include "state/FactoryPresets.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <random>

namespace
{
struct Run
{
    // -1 when the tool could not be started, which matches none of the codes the tests expect.
    int exitCode;
    juce::String output; // standard output and error
};

Run runTool (const juce::StringArray& arguments)
{
    juce::StringArray command { VELMORA_RENDER, "--quiet" };
    command.addArray (arguments);
    juce::ChildProcess process;
    if (! process.start (command))
        return { -1, "did not start" };
    // The output is read before the wait: a tool that filled the pipe while nobody read it would
    // block, and the wait would run out. Reading lasts until the tool closes its output, so the 60
    // seconds limit only what follows that.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { static_cast<int> (process.getExitCode()), output };
}

// A file that could not be read gives no samples and a rate of 0, so the length and rate checks in
// the tests fail rather than crash.
struct Audio
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
};

// At 32 bits JUCE writes floating-point samples, so the file holds the same values as the buffer
// and the tool starts from the signal the reference render gets.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double rate, int bits = 32)
{
    // A JUCE file stream opens an existing file at its end, so without this a second in.wav in one
    // test would be appended to the first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, static_cast<unsigned int> (samples.getNumChannels()), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream and completes the file when it is destroyed on return, so the
    // file is whole before a test starts the tool.
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

Audio readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The final true has the stream deleted when the file is no WAV; otherwise the reader owns it.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    Audio audio;
    if (reader == nullptr)
        return audio;
    audio.rate = reader->sampleRate;
    audio.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true);
    return audio;
}

// Half a second of noise bursts and a sine, then silence.
juce::AudioBuffer<float> testSignal (int channels, double rate, double seconds = 0.5)
{
    // The fixed seed gives the same signal for the same arguments on each run. One generator
    // serves the channels in turn, so their noise differs.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.4f, 0.4f);
    juce::AudioBuffer<float> signal (channels, static_cast<int> (seconds * rate));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            // Noise for 2000 samples, then 4000 without: samples 0 to 1999 have it, 2000 to 5999
            // do not, and 6000 starts the next burst.
            const bool burst = (i / 2000) % 3 == 0;
            // The sine's pitch rises with the channel number, so swapped or merged channels would
            // show up in a comparison. The sum stays within 0.4 + 0.3 = 0.7, below full scale.
            signal.setSample (c, i, (burst ? noise (random) : 0.0f) + 0.3f * std::sin (0.03f * static_cast<float> (i * (c + 1))));
        }
    return signal;
}

using Settings = std::vector<std::pair<juce::String, float>>;

// What the plug-in's own processor makes of the signal, with the delay it reports removed.
juce::AudioBuffer<float> referenceRender (const juce::AudioBuffer<float>& input, double rate, int outputs, const Settings& settings, int length,
                                          int block, bool keepLatency)
{
    HalyardProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (input.getNumChannels()));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
    // The layout has to be in place before prepareToPlay, which sets the processor up for the
    // channels it then has.
    processor.setBusesLayout (layout);
    for (const auto& [id, value] : settings)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // Settings hold values in the parameter's own units, while the host interface takes 0 to
        // 1, hence the conversion.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    // This call stores the rate and block size that the processor reports about itself;
    // prepareToPlay only receives them as arguments, so both are needed, as in a host.
    processor.setRateAndBufferSizeDetails (rate, block);
    processor.prepareToPlay (rate, block);

    // Read after prepareToPlay, because a processor may set its latency there for the given rate.
    const int skip = keepLatency ? 0 : processor.getLatencySamples();
    // JUCE does not clear this memory. The loop below writes each index from 0 to length - 1, so
    // none of the initial contents reach the comparison.
    juce::AudioBuffer<float> output (outputs, length);
    // processBlock works in place, so the buffer needs the larger of the two channel counts: mono
    // in and stereo out takes two.
    juce::AudioBuffer<float> buffer (std::max (input.getNumChannels(), outputs), block);
    juce::MidiBuffer midi;
    // Runs skip samples past length, so that dropping the delay does not leave the end short. With
    // length 1000, skip 100 and block 512, blocks start at 0, 512 and 1024; processed sample 100
    // becomes output 0, and sample 1099 becomes output 999.
    for (int start = 0; start < length + skip; start += block)
    {
        // Removes the previous block's output, which would otherwise be fed back in as input, and
        // supplies the silence after the input ends.
        buffer.clear();
        for (int c = 0; c < input.getNumChannels(); ++c)
            for (int i = 0; i < block && start + i < input.getNumSamples(); ++i)
                buffer.setSample (c, i, input.getSample (c, start + i));
        processor.processBlock (buffer, midi);
        for (int c = 0; c < outputs; ++c)
            for (int i = 0; i < block; ++i)
                if (const int at = start + i - skip; at >= 0 && at < length)
                    output.setSample (c, at, buffer.getSample (c, i));
    }
    return output;
}

// Turns each pair into two arguments, --set and ID=VALUE, so that the tool and referenceRender can
// be driven from the same list.
juce::StringArray setArguments (const Settings& settings)
{
    juce::StringArray arguments;
    for (const auto& [id, value] : settings)
        arguments.addArray ({ "--set", id + "=" + juce::String (value) });
    return arguments;
}

// Buffers of different shape count as infinitely different, so a render of the wrong length or
// channel count cannot pass as equal.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return largest;
}

// Sixty dB over the slope of the channels' summed energy decay from -5 to -35 dB.
double broadbandT30 (const juce::AudioBuffer<float>& response, double rate)
{
    // Element i is the energy from sample i to the end, summed backwards; the extra last element
    // is the 0 the sum starts from. Sample energies 4, 2, 1 give 7, 3, 1, 0.
    std::vector<double> remaining (static_cast<size_t> (response.getNumSamples()) + 1, 0.0);
    for (int i = response.getNumSamples(); i-- > 0;)
    {
        double energy = 0.0;
        for (int c = 0; c < response.getNumChannels(); ++c)
            energy += response.getSample (c, i) * response.getSample (c, i);
        remaining[static_cast<size_t> (i)] = remaining[static_cast<size_t> (i) + 1] + energy;
    }
    // The time at which the remaining energy first falls below db relative to the total. The
    // closing 0 has a level of minus infinity, so a response with any energy gets an answer. For a
    // silent one, 0/0 makes each comparison false, and the resulting infinities subtract to NaN,
    // which EXPECT_NEAR rejects.
    auto timeBelow = [&] (double db) {
        for (size_t i = 0; i < remaining.size(); ++i)
            if (10.0 * std::log10 (remaining[i] / remaining[0]) < db)
                return static_cast<double> (i) / rate;
        return std::numeric_limits<double>::infinity();
    };
    // The two times are 30 dB apart, so doubling gives the time for 60 dB. Crossings at 0.40 s and
    // 2.65 s give 2 x 2.25 = 4.5 s.
    return 2.0 * (timeBelow (-35.0) - timeBelow (-5.0));
}

class RenderToolTest : public testing::Test
{
protected:
    // googletest builds a new fixture object for each test, so no test sees another's files.
    juce::File folder = testsupport::makeTemporaryFolder ("velmora-render-test");
    // A folder that could not be made is an empty File; the fatal failure here keeps the test body
    // from running on it.
    void SetUp() override { ASSERT_TRUE (folder.isDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }
    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }
};

struct LayoutCase
{
    double rate;
    int inputs;
    bool stereoOut;
    bool keepLatency;
    int block;
};

TEST_F (RenderToolTest, RendersWhatTheProcessorRendersSampleForSample)
{
    const Settings settings { { "program", 4.0f }, { "echo", 20.0f }, { "lowcut", 150.0f }, { "width", 1.4f }, { "mix", 0.7f } };
    // Stereo, mono to stereo, and mono with the delay kept, each at its own rate and block size.
    for (const auto& c : { LayoutCase { 44100.0, 2, false, false, 512 }, LayoutCase { 48000.0, 1, true, false, 256 },
                           LayoutCase { 96000.0, 1, false, true, 1024 } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.inputs) + " in, block " + juce::String (c.block));
        const auto input = testSignal (c.inputs, c.rate);
        writeWav (folder.getChildFile ("in.wav"), input, c.rate);

        auto arguments = setArguments (settings);
        // Giving the tool the block size used by the reference rules out differences that come
        // merely from where blocks begin.
        arguments.addArray ({ "--tail", "1", "--float", "--block", juce::String (c.block), path ("in.wav"), path ("out.wav") });
        if (c.stereoOut)
            arguments.add ("--stereo-out");
        if (c.keepLatency)
            arguments.add ("--keep-latency");
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readWav (folder.getChildFile ("out.wav"));
        EXPECT_EQ (rendered.rate, c.rate);
        const int outputs = c.stereoOut ? 2 : c.inputs;
        // The reference takes its length from the tool's file, so this comparison alone would
        // accept a render that stops early. The last check covers that: at 44100 Hz the file needs
        // at least 22050 + 44100 = 66150 samples.
        const auto expected = referenceRender (input, c.rate, outputs, settings, rendered.samples.getNumSamples(), c.block, c.keepLatency);
        EXPECT_EQ (largestDifference (rendered.samples, expected), 0.0f);
        EXPECT_GE (rendered.samples.getNumSamples(), input.getNumSamples() + static_cast<int> (c.rate));
    }
}

TEST_F (RenderToolTest, AutomaticTailEndsOneSecondAfterTheOutputFallsBelowMinus90dBFSOrAfter40Seconds)
{
    const double rate = 48000.0;
    writeWav (folder.getChildFile ("in.wav"), testSignal (2, rate, 0.3), rate);
    // These are the parameter's steps, not seconds: time=12 is shown as 3.2 s.
    for (const auto* decay : { "3", "12" })
    {
        SCOPED_TRACE (juce::String ("time=") + decay);
        const auto run = runTool ({ "--set", juce::String ("time=") + decay, "--float", path ("in.wav"), path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto rendered = readWav (folder.getChildFile ("out.wav"));

        // The last sample in either channel at or above -90 dBFS, an amplitude of about 0.0000316;
        // -1 if there is none.
        int lastAudible = -1;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < rendered.samples.getNumSamples(); ++i)
                if (std::abs (rendered.samples.getSample (c, i)) >= std::pow (10.0f, -90.0f / 20.0f))
                    lastAudible = std::max (lastAudible, i);
        EXPECT_GT (lastAudible, static_cast<int> (0.3 * rate)); // the reverb rings past the input
        // lastAudible is an index, so one is added to make it a count. A last audible sample at
        // 99999 means 100000 + 48000 = 148000 samples.
        EXPECT_EQ (rendered.samples.getNumSamples(), lastAudible + 1 + static_cast<int> (rate));
    }

    // Input that ends in two seconds of silence keeps all of it, and gets no tail.
    auto silentEnd = testSignal (2, rate, 0.3);
    // The two true arguments keep the 0.3 s already there and zero the added samples; without the
    // second, the new space could hold anything.
    silentEnd.setSize (2, static_cast<int> (2.3 * rate), true, true);
    writeWav (folder.getChildFile ("silent-end.wav"), silentEnd, rate);
    const auto dry = runTool ({ "--set", "mix=0", path ("silent-end.wav"), path ("dry.wav") });
    ASSERT_EQ (dry.exitCode, 0) << dry.output;
    // One second after the last sound would be about 1.3 s, which is shorter than the input; the
    // file must still not be cut below the input's length.
    EXPECT_EQ (readWav (folder.getChildFile ("dry.wav")).samples.getNumSamples(), silentEnd.getNumSamples());

    // The converter's hiss never falls below -90 dBFS: the tail stops at 40 s.
    const auto run = runTool ({ "--set", "noise=1", "--set", "mix=1", path ("in.wav"), path ("hiss.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The 40 seconds count from the end of the input: 14400 + 1920000 = 1934400 samples.
    EXPECT_EQ (readWav (folder.getChildFile ("hiss.wav")).samples.getNumSamples(), static_cast<int> (0.3 * rate) + static_cast<int> (40.0 * rate));
}

TEST_F (RenderToolTest, ImpulseResponseOfBigHallDecaysInItsDecayTime)
{
    const auto run = runTool ({ "--ir", "--preset", "Big Hall 4.5", "--set", "wetonly=1", "--float", path ("ir.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto response = readWav (folder.getChildFile ("ir.wav"));
    // The command names no rate and there is no input file to take one from, so this is the tool's
    // own default.
    EXPECT_EQ (response.rate, 48000.0);
    EXPECT_NEAR (broadbandT30 (response.samples, response.rate), 4.5, 0.5);
    // Matching stops after "4.", so this accepts 4.0 to 4.9 s, while the check above allows 4.0 to
    // 5.0 s.
    EXPECT_TRUE (run.output.contains ("500 Hz 4.")) << run.output; // the tool's own octave-band T30
}

TEST_F (RenderToolTest, DirectSoundOfAnImpulseResponseArrivesAtTheFirstSample)
{
    const auto run = runTool ({ "--ir", "--set", "mix=0", "--length", "0.1", "--float", path ("ir.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto response = readWav (folder.getChildFile ("ir.wav"));
    // 0.1 s at 48000 Hz. This has to be fatal, because the next two checks read samples 0 to 4799.
    ASSERT_EQ (response.samples.getNumSamples(), 4800);
    EXPECT_NEAR (response.samples.getSample (0, 0), 1.0f, 1.0e-6f);
    EXPECT_NEAR (response.samples.getMagnitude (0, 1, 4799), 0.0f, 1.0e-6f);
}

struct SetCase
{
    const char* setting;
    // The identifier that starts the parameter's line in the listing. It can differ from the name
    // used in setting: "Decay=2.8 s" is looked up under time.
    const char* id;
    const char* shownText;
};

// Each setting, then what --list-params shows for it after all of them.
void expectShown (const std::vector<SetCase>& cases)
{
    // All cases go into one run, so each should set a different parameter; two for the same one
    // would be checked against the same line.
    juce::StringArray arguments { "--list-params" };
    for (const auto& c : cases)
        arguments.addArray ({ "--set", c.setting });
    const auto run = runTool (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    for (const auto& c : cases)
    {
        const auto line = [&] {
            // The space after the identifier keeps program from matching the line of program2.
            for (const auto& l : juce::StringArray::fromLines (run.output))
                if (l.startsWith (juce::String (c.id) + " "))
                    return l;
            // A parameter missing from the listing gives an empty line, which ends with none of
            // the expected texts and so fails.
            return juce::String();
        }();
        EXPECT_TRUE (line.trimEnd().endsWith (c.shownText)) << c.setting << " shows: " << line;
    }
}

TEST_F (RenderToolTest, SetTakesEveryKindOfParameterInItsOwnUnit)
{
    // Plain numbers are in the unit the parameter stores, which may not be the one shown:
    // ldelay=10 is a step shown as 50 ms, width=1.5 a factor shown as 150 %, and choices count
    // from 0, so program=4 is the fifth, Echo.
    expectShown ({
        { "program=4", "program", "Echo" },    { "program2=space", "program2", "Space" }, { "time=12", "time", "3.2 s" },
        { "ldelay=10", "ldelay", "50 ms" },    { "phase=6", "phase", "3.2 ms" },           { "noise=1", "noise", "On" },
        { "dual=on", "dual", "On" },           { "lowcut=150", "lowcut", "150 Hz" },       { "highcut=12000", "highcut", "12.0 kHz" },
        { "preplus=62.5", "preplus", "62.5 ms" }, { "width=1.5", "width", "150 %" },      { "mix=1", "mix", "100 %" },
    });
}

// What a user reads in the window, typed by name or identifier in any case, with or without spaces.
TEST_F (RenderToolTest, SetTakesTheNamesAndTextsTheWindowShows)
{
    // Here the value is the shown text, so mix=35% means 0.35 of the stored range, and "Decay" has
    // to lead to time, whose identifier shares nothing with it.
    expectShown ({
        { "Decay=2.8 s", "time", "2.8 s" },         { "Low cut=150 Hz", "lowcut", "150 Hz" },   { "HIGH-CUT=12 kHz", "highcut", "12.0 kHz" },
        { "mix=35%", "mix", "35 %" },               { "duck=40 %", "duck", "40 %" },           { "High decay=x 0.50", "hf", "x 0.50" },
        { "Pre+ note=1/16t", "prenote", "1/16T" },  { "Pre+ time=40 ms", "preplus", "40 ms" }, { "echo=40ms", "echo", "40 ms" },
        { "Program 2=echo", "program2", "Echo" },   { "dual balance=30 : 70", "balance", "30 : 70" },
        { "wet_only=on", "wetonly", "On" },         { "Chorus 2=iii", "chorus2", "III" },
    });
}

TEST_F (RenderToolTest, StateBlocksCarryTheSettingsBetweenTheToolAndTheProcessor)
{
    writeWav (folder.getChildFile ("in.wav"), testSignal (2, 44100.0), 44100.0);
    // A lambda that returns a value cannot use ASSERT, so after a failed run it still reads the
    // file, and a missing one gives an empty buffer. The fixed tail keeps the renders equally
    // long, so that differences come from samples and not from length.
    auto render = [this] (juce::StringArray arguments, const char* output) {
        arguments.addArray ({ "--float", "--tail", "1", path ("in.wav"), path (output) });
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readWav (folder.getChildFile (output)).samples;
    };
    const Settings settings { { "program", 4.0f }, { "echo", 30.0f }, { "dual", 1.0f }, { "routing", 1.0f }, { "program2", 0.0f }, { "mix", 0.6f } };

    auto arguments = setArguments (settings);
    arguments.addArray ({ "--save-state", path ("saved.bin") });
    const auto withSettings = render (arguments, "a.wav");
    const auto fromSavedState = render ({ "--state", path ("saved.bin") }, "b.wav");
    const auto withDefaults = render ({}, "c.wav");
    EXPECT_EQ (largestDifference (withSettings, fromSavedState), 0.0f);
    // Guards the check above: if the tool ignored both --set and --state, those two renders would
    // be equal as well.
    EXPECT_GT (largestDifference (withSettings, withDefaults), 0.01f);

    // The saved file is the block the plug-in itself gives a DAW, and the other way round.
    HalyardProcessor processor;
    juce::MemoryBlock saved;
    ASSERT_TRUE (folder.getChildFile ("saved.bin").loadFileAsData (saved));
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // getValue gives the 0 to 1 form, so it is converted back to compare with the 30 set above.
    EXPECT_EQ (processor.parameters.getParameter ("echo")->convertFrom0to1 (processor.parameters.getParameter ("echo")->getValue()), 30.0f);

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    ASSERT_TRUE (folder.getChildFile ("processor.bin").replaceWithData (block.getData(), block.getSize()));
    // The other direction: a block written by the processor must make the tool render exactly what
    // the original --set arguments did.
    EXPECT_EQ (largestDifference (withSettings, render ({ "--state", path ("processor.bin") }, "d.wav")), 0.0f);
}

// A preset over a saved project acts as it does in the plug-in: MIX LOCK keeps the project's
// mix, the other slot stays, and the saved state names the preset.
TEST_F (RenderToolTest, APresetOverASavedStateKeepsItsMixLockAndOtherSlotAndIsNamedInTheSavedState)
{
    HalyardProcessor project;
    auto realValue = [] (HalyardProcessor& processor, const char* id) {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    };
    auto* mix = project.parameters.getParameter ("mix");
    mix->setValueNotifyingHost (mix->convertTo0to1 (0.3f));
    project.setMixLock (true);
    // Copied after the mix is set, so the other slot holds the project's settings too. The preset
    // is to change the current slot alone, which the comparison of values further down verifies.
    project.copyToOtherSlot();
    const auto otherSlot = project.getOtherSlot();
    juce::MemoryBlock block;
    project.getStateInformation (block);
    ASSERT_TRUE (folder.getChildFile ("project.bin").replaceWithData (block.getData(), block.getSize()));

    // No audio files are named: the tool must accept a run whose only result is the saved state.
    const auto run = runTool ({ "--state", path ("project.bin"), "--preset", "Big Hall 4.5", "--save-state", path ("after.bin") });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    HalyardProcessor restored;
    juce::MemoryBlock saved;
    ASSERT_TRUE (folder.getChildFile ("after.bin").loadFileAsData (saved));
    restored.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (restored.getPresetName(), "Big Hall 4.5");
    EXPECT_TRUE (restored.getMixLock());
    EXPECT_FLOAT_EQ (realValue (restored, "mix"), 0.3f);
    EXPECT_EQ (restored.getOtherSlot().values, otherSlot.values);

    // Shows what the preset alone gives. mix is left out of the list because the lock makes it
    // differ on purpose.
    HalyardProcessor reference;
    reference.loadFactoryPreset (halyard::findFactoryPreset ("Big Hall 4.5"));
    for (const auto* id : { "program", "time", "lf", "hf", "predelay" })
        EXPECT_EQ (realValue (restored, id), realValue (reference, id)) << id;
}

struct BadInput
{
    const char* what;
    juce::StringArray arguments; // "IN" and "DIR/" stand for the test's input file and folder
    // A part of the expected line, not the whole of it.
    const char* message;
    // In the cases below, 1 is an input, preset or state file that cannot be used, 2 a mistake in
    // the command line, 3 a place that cannot be written to, and 4 a plug-in that does not load.
    int exitCode;
};

TEST_F (RenderToolTest, BadInputIsNamedAndLeavesNoOutputBehind)
{
    writeWav (folder.getChildFile ("in.wav"), testSignal (2, 44100.0, 0.1), 44100.0);
    writeWav (folder.getChildFile ("three.wav"), testSignal (3, 44100.0, 0.1), 44100.0);
    folder.getChildFile ("notes.wav").replaceWithText ("not audio at all");
    // Well-formed XML that names another product, so checking the syntax alone would not be enough
    // to refuse it.
    folder.getChildFile ("bad.tapreset").replaceWithText ("<TarnePreset product=\"Other\"/>");

    // On Linux, /proc refuses new files even to root, so the case for an unwritable folder also
    // holds where tests run as root, whom ordinary folder permissions do not stop.
    const BadInput cases[] {
        { "missing input", { "DIR/none.wav", "OUT" }, "no such file", 1 },
        { "input is a folder", { "DIR/", "OUT" }, "is a folder", 1 },
        { "not audio", { "DIR/notes.wav", "OUT" }, "not a WAV or AIFF audio file", 1 },
        { "three channels", { "DIR/three.wav", "OUT" }, "3 channels; only mono and stereo", 1 },
        { "unknown preset", { "--preset", "Big Hal", "IN", "OUT" }, "unknown preset \"Big Hal\" (did you mean \"Big Hall 4.5\"", 2 },
        { "not a preset file", { "--preset-file", "DIR/bad.tapreset", "IN", "OUT" }, "is not a Velmora preset file", 1 },
        { "not a state", { "--state", "DIR/notes.wav", "IN", "OUT" }, "holds no saved Velmora state", 1 },
        { "unknown parameter", { "--set", "mixx=0.5", "IN", "OUT" }, "unknown parameter \"mixx\" (did you mean \"mix\"", 2 },
        { "unknown name", { "--set", "Decy=1", "IN", "OUT" }, "unknown parameter \"Decy\" (did you mean \"Decay\"", 2 },
        { "value not understood", { "--set", "mix=loud", "IN", "OUT" },
          "mix=loud: neither a number nor a text Mix shows; Mix takes 0 to 1 (shown 0 % to 100 %)", 2 },
        { "not a step's text", { "--set", "ldelay=42 ms", "IN", "OUT" }, "Delay left takes 0 to 63 (shown 0 ms to 315 ms)", 2 },
        { "value out of range", { "--set", "lowcut=5", "IN", "OUT" }, "lowcut=5: out of range; Low cut takes 20 to 2000 (shown Off to 2.00 kHz)", 2 },
        { "shown value out of range", { "--set", "mix=150 %", "IN", "OUT" }, "mix=150 %: out of range; Mix takes 0 to 1 (shown 0 % to 100 %)", 2 },
        { "choice out of range", { "--set", "program=6", "IN", "OUT" }, "Program takes 0 to 5 (Reverb, Delay, Phase, Chorus, Echo, Space)", 2 },
        { "fraction of a step", { "--set", "echo=2.5", "IN", "OUT" }, "echo=2.5: not a whole number; Echo takes 0 to 63", 2 },
        { "unknown option", { "--reverb", "IN", "OUT" }, "unknown option --reverb", 2 },
        { "batch without a folder", { "--batch", "IN" }, "--batch needs --out-dir FOLDER", 2 },
        { "batch with a single-file option", { "--batch", "--out-dir", "DIR/", "--ir", "IN" }, "--ir does not go with --batch", 2 },
        { "missing output", { "IN" }, "needs two files", 2 },
        { "output folder missing", { "IN", "DIR/none/out.wav" }, "no such folder", 3 },
        { "output folder not writable", { "IN", "/proc/out.wav" }, "the folder is not writable", 3 },
        { "report folder missing", { "--report", "DIR/none/out.png", "IN", "OUT" }, "no such folder", 3 },
        { "plug-in missing", { "--plugin", "DIR/none.vst3", "IN", "OUT" }, "cannot load a VST3 plug-in", 4 },
        { "plug-in not a plug-in", { "--plugin", "DIR/notes.wav", "IN", "OUT" }, "cannot load a VST3 plug-in", 4 },
    };

    // Counted once the inputs are written. The search does not leave out hidden files, and since
    // no case may add a file, the one count serves for the whole loop.
    const auto filesBefore = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray arguments;
        // IN and OUT are replaced only as whole arguments, DIR/ wherever it occurs;
        // "/proc/out.wav" and option names pass through unchanged.
        for (auto argument : c.arguments)
            arguments.add (argument == "IN"    ? path ("in.wav")
                           : argument == "OUT" ? path ("out.wav")
                                               : argument.replace ("DIR/", folder.getFullPathName() + "/"));
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), filesBefore); // not even a hidden temporary
    }
}
// A folder of two good files, a broken one and a text file, and a path that is not there: the good
// files come out as single renders make them, each failure has a line of its own, nothing is left
// half-written, and the exit code tells that something failed.
TEST_F (RenderToolTest, BatchRendersEveryGoodFileAndNamesEachFailure)
{
    const auto inputs = folder.getChildFile ("inputs");
    ASSERT_TRUE (inputs.createDirectory());
    writeWav (inputs.getChildFile ("a.wav"), testSignal (2, 44100.0, 0.3), 44100.0);
    writeWav (inputs.getChildFile ("b.wav"), testSignal (1, 48000.0, 0.3), 48000.0);
    inputs.getChildFile ("c.wav").replaceWithText ("not audio at all");
    inputs.getChildFile ("notes.txt").replaceWithText ("not an input");

    // Shared by the batch and the single renders, so that their files can be compared byte for
    // byte.
    const juce::StringArray settings { "--set", "Decay=1.0 s", "--set", "mix=35%", "--tail", "0.5", "--float" };
    auto batch = settings;
    batch.addArray ({ "--batch", "--out-dir", path ("out"), "-j", "2", inputs.getFullPathName(), path ("missing.wav") });
    const auto run = runTool (batch);

    EXPECT_EQ (run.exitCode, 1) << run.output;
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    // Two of the lines are the failures checked next and one is the summary; the fourth is covered
    // by this count alone.
    EXPECT_EQ (lines.size(), 4) << run.output;
    EXPECT_TRUE (lines.contains ("velmora-render: " + inputs.getChildFile ("c.wav").getFullPathName() + ": not a WAV or AIFF audio file")) << run.output;
    EXPECT_TRUE (lines.contains ("velmora-render: " + path ("missing.wav") + ": no such file or folder")) << run.output;
    // The four are a.wav, b.wav, c.wav and the missing path; notes.txt is passed over and not
    // counted as a failure.
    EXPECT_TRUE (run.output.contains ("Rendered 2 of 4 files")) << run.output;

    const auto outputs = folder.getChildFile ("out").findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    // Exactly the two good files: neither a partial c.wav nor a temporary file may remain.
    EXPECT_EQ (outputs.size(), 2);
    for (const auto* name : { "a.wav", "b.wav" })
    {
        auto single = settings;
        single.addArray ({ inputs.getChildFile (name).getFullPathName(), path ("single.wav") });
        ASSERT_EQ (runTool (single).exitCode, 0);
        juce::MemoryBlock batchOutput, singleOutput;
        folder.getChildFile ("out").getChildFile (name).loadFileAsData (batchOutput);
        folder.getChildFile ("single.wav").loadFileAsData (singleOutput);
        // Compares the complete files, headers included, so a batch may not differ from a single
        // render even in format.
        EXPECT_TRUE (batchOutput == singleOutput) << name;
    }
}

TEST_F (RenderToolTest, BatchNeverWritesOverItsInputs)
{
    const auto input = folder.getChildFile ("in.wav");
    writeWav (input, testSignal (1, 48000.0, 0.2), 48000.0);
    const auto before = input.loadFileAsString();

    // The output folder is the input's own, and a batch keeps file names, so the output path would
    // be the input itself.
    const auto run = runTool ({ "--batch", "--out-dir", folder.getFullPathName(), input.getFullPathName() });
    EXPECT_EQ (run.exitCode, 3) << run.output;
    EXPECT_TRUE (run.output.contains (input.getFullPathName() + ": the output would overwrite it")) << run.output;
    EXPECT_EQ (input.loadFileAsString(), before);
    // in.wav must be the only entry left, which also rules out a renamed output or a temporary
    // file.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
}
} // namespace

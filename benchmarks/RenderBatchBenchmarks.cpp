// How velmora-render --batch scales: N files with -j N against one file with -j 1. On N free
// cores the two should take about the same wall-clock time.

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int seconds = 20;

juce::File makeInputs (const juce::File& folder, int count)
{
    // The batch is given the whole folder, so files left by an interrupted run with a higher count
    // would be rendered too and spoil the timing.
    folder.deleteRecursively();
    folder.createDirectory();
    juce::AudioBuffer<float> noise (2, static_cast<int> (rate) * seconds);
    std::minstd_rand random (7);
    std::uniform_real_distribution<float> uniform (-0.3f, 0.3f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, uniform (random));

    for (int n = 0; n < count; ++n)
    {
        juce::WavAudioFormat wav;
        // The writer owns the stream and is destroyed at the end of each pass, which completes the
        // WAV header and closes the file before a render reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (folder.getChildFile ("in" + juce::String (n) + ".wav")), rate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples());
    }
    return folder;
}

void renderBatch (benchmark::State& state)
{
    const auto files = static_cast<int> (state.range (0));
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velmora-batch-benchmark");
    const auto inputs = makeInputs (scratch.getChildFile ("in"), files);
    // The job count equals the file count, so with enough cores each file gets its own job.
    const juce::StringArray command { VELMORA_RENDER, "--quiet", "--batch", "--out-dir", scratch.getChildFile ("out").getFullPathName(),
                                      "-j", juce::String (files), "--tail", "2", inputs.getFullPathName() };
    for (auto _ : state)
    {
        juce::ChildProcess process;
        // A failed start, a run longer than ten minutes or a non-zero exit code marks the
        // benchmark as failed instead of reporting a misleading time.
        if (! process.start (command) || ! process.waitForProcessToFinish (600000) || process.getExitCode() != 0)
            state.SkipWithError ("the batch render failed");
    }
    state.counters["files"] = files;
    state.counters["audio_s_per_file"] = seconds + 2;
    scratch.deleteRecursively();
}
} // namespace

// The work happens in a child process, so this process's CPU time would show next to nothing;
// wall-clock time is what counts.
BENCHMARK (renderBatch)
    ->Arg (1)
    ->Arg (juce::SystemStats::getNumCpus())
    ->Iterations (3)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);

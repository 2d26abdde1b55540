/*
 * Renders many files by starting this same executable once per input and polling the child
 * processes until all have ended. Paths become files, files become jobs with an output each, and
 * jobs become running renders as slots fall free. Inputs refused before any render starts go into
 * the same list as renders that fail later, so the totals, the progress and the final exit code
 * cover both. A child's result is judged from its exit code together with the text it printed.
 */
#include "render/Batch.h"

#include "render/Progress.h"
#include "render/RenderError.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <list>

namespace render
{
namespace
{
    struct Job
    {
        juce::File input, output;
    };

    // runBatch tells success from failure by exitCode alone; the text is just for the message.
    struct Outcome
    {
        juce::String problem; // empty: rendered
        int exitCode = 0;
    };

    // Applied to the contents of folders only. A file named directly becomes an input whatever its
    // extension, and its own render has to accept or refuse it.
    bool isAudioFile (const juce::File& file) { return file.hasFileExtension ("wav;aif;aiff"); }

    // Every file given, and the audio files in every folder given, in name order within a folder.
    juce::Array<juce::File> inputFiles (const juce::StringArray& paths, std::vector<std::pair<juce::String, Outcome>>& refused)
    {
        juce::Array<juce::File> files;
        for (const auto& path : paths)
        {
            const auto item = juce::File::getCurrentWorkingDirectory().getChildFile (path);
            if (item.isDirectory())
            {
                // The search does not descend into subfolders, and its order is not guaranteed,
                // hence the sort.
                auto found = item.findChildFiles (juce::File::findFiles, false);
                found.sort();
                for (const auto& file : found)
                    if (isAudioFile (file))
                        files.add (file);
            }
            else if (item.existsAsFile())
                files.add (item);
            else
                refused.push_back ({ path, { "no such file or folder", static_cast<int> (Failure::input) } });
        }
        return files;
    }

    // Gives each input an output of the same name in outDir and refuses clashes up front, as
    // renders running side by side would otherwise replace each other's result. With a/x.wav and
    // b/x.wav the first gets the job and the second is refused; so is a file given both by itself
    // and through its folder.
    std::vector<Job> plan (const juce::Array<juce::File>& inputs, const juce::File& outDir,
                           std::vector<std::pair<juce::String, Outcome>>& refused)
    {
        std::vector<Job> jobs;
        juce::StringArray taken;
        for (const auto& input : inputs)
        {
            const auto output = outDir.getChildFile (input.getFileName());
            if (output == input)
                refused.push_back ({ input.getFullPathName(), { "the output would overwrite it; choose another --out-dir", static_cast<int> (Failure::output) } });
            else if (taken.contains (output.getFullPathName()))
                refused.push_back ({ input.getFullPathName(), { "another input has the same name", static_cast<int> (Failure::output) } });
            else
            {
                taken.add (output.getFullPathName());
                jobs.push_back ({ input, output });
            }
        }
        return jobs;
    }

    class RunningRender
    {
    public:
        RunningRender (const Job& jobToRun, const juce::StringArray& renderArguments) : job (jobToRun)
        {
            // The arguments go as an array, so a path with spaces stays one argument. Input and
            // output come last, after the options shared by the whole batch.
            juce::StringArray command { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), "--quiet" };
            command.addArray (renderArguments);
            command.addArray ({ job.input.getFullPathName(), job.output.getFullPathName() });
            started = process.start (command);
        }

        // Also false when the process never started, so runBatch goes straight on to outcome(),
        // which reports that.
        bool isRunning() { return started && process.isRunning(); }

        // To be called once, after isRunning() has turned false: it drains the child's output, and
        // the exit code is final only then.
        Outcome outcome()
        {
            if (! started)
                return { "could not start a render", static_cast<int> (Failure::plugin) };
            const auto output = process.readAllProcessOutput();
            const auto exitCode = static_cast<int> (process.getExitCode());
            // A render that finished says so; one that was killed may report exit code 0 all the same.
            if (exitCode == 0 && output.contains (job.output.getFullPathName() + ": "))
                return {};
            removeTemporaries();
            if (exitCode == 0)
                return { "the render stopped without finishing", static_cast<int> (Failure::plugin) };
            // The prefix is cut because runBatch puts it back: "velmora-render: /in/a.wav: no such
            // file" becomes "/in/a.wav: no such file".
            const auto lastLine = juce::StringArray::fromLines (output.trimEnd()).strings.getLast();
            return { lastLine.fromFirstOccurrenceOf ("velmora-render: ", false, false), exitCode };
        }

        const Job job;

    private:
        // A render that stopped half-way leaves its hidden temporary output behind.
        void removeTemporaries() const
        {
            // Matches the names juce::TemporaryFile gives hidden files beside a target: for a.wav
            // the pattern is ".a_temp*.wav".
            const auto pattern = "." + job.output.getFileNameWithoutExtension() + "_temp*" + job.output.getFileExtension();
            for (const auto& file : job.output.getParentDirectory().findChildFiles (juce::File::findFiles, false, pattern))
                file.deleteFile();
        }

        juce::ChildProcess process;
        bool started = false;
    };

    int jobCount (const Options& options)
    {
        return options.jobs > 0 ? options.jobs : std::max (1, juce::SystemStats::getNumCpus());
    }
} // namespace

void runBatch (const Options& options)
{
    if (! options.outDir.isDirectory() && ! options.outDir.createDirectory())
        throw RenderError (Failure::output, ("cannot make the folder " + options.outDir.getFullPathName()).toStdString());

    std::vector<std::pair<juce::String, Outcome>> failures;
    const auto inputs = inputFiles (options.batchInputs, failures);
    const auto jobs = plan (inputs, options.outDir, failures);
    // Taken before rendering starts, since failures grows later. With 3 jobs and 1 refusal it is
    // 4; if one job then fails, failures holds 2 entries and 2 files count as rendered.
    const auto total = jobs.size() + failures.size();

    ProgressBar bar ("Rendering " + juce::String (total) + (total == 1 ? " file" : " files"), options.quiet);
    for (const auto& [name, outcome] : failures)
        bar.printAbove ("velmora-render: " + name + ": " + outcome.problem);

    // Refused inputs count as finished from the start, so that the bar can reach its end.
    size_t next = 0, finished = failures.size();
    // A list, because a RunningRender holds a ChildProcess, which cannot be copied, and has to
    // stay in place while others are erased.
    std::list<RunningRender> running;
    while (next < jobs.size() || ! running.empty())
    {
        while (next < jobs.size() && running.size() < static_cast<size_t> (jobCount (options)))
            running.emplace_back (jobs[next++], options.renderArguments);

        // No step in the loop header: erase() already returns the next element, and a second step
        // would skip it.
        for (auto render = running.begin(); render != running.end();)
        {
            if (render->isRunning())
            {
                ++render;
                continue;
            }
            if (const auto outcome = render->outcome(); outcome.exitCode != 0)
            {
                const auto name = render->job.input.getFullPathName();
                // Adds the input's path only if the child's message does not already contain it.
                bar.printAbove ("velmora-render: " + (outcome.problem.contains (name) ? outcome.problem : name + ": " + outcome.problem));
                failures.push_back ({ render->job.input.getFullPathName(), outcome });
            }
            ++finished;
            render = running.erase (render);
        }
        bar.show (static_cast<double> (finished) / static_cast<double> (std::max<size_t> (1, total)));
        juce::Thread::sleep (10);
    }

    const auto rendered = total - failures.size();
    std::cout << "Rendered " << rendered << " of " << total << (total == 1 ? " file" : " files") << " into "
              << options.outDir.getFullPathName() << "\n";
    // Refusals come first in the list, followed by failed renders in the order they were noticed,
    // which need not be the input order.
    if (! failures.empty())
        throw RenderError (static_cast<Failure> (failures.front().second.exitCode),
                           (juce::String (failures.size()) + " of " + juce::String (total) + " failed").toStdString());
}
} // namespace render

/*
 * Turns the command line into an Options value in two passes. The first walks the arguments in
 * order, stores each switch or value and sets the plain file names aside; the second checks that
 * the files and options go together. The check has to wait until the end because options may also
 * follow the file names. Every problem found here goes through fail, which throws, so the caller
 * gets a complete result or none.
 */
#include "render/Options.h"

#include "render/Numbers.h"
#include "render/RenderError.h"

namespace render
{
namespace
{
    [[noreturn]] void fail (const juce::String& message) { throw RenderError (Failure::usage, message.toStdString()); }

    // A relative path counts from the current working directory; an absolute path stays as it is.
    juce::File fileFrom (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); }

    // Both limits are allowed: for a tempo, 20 passes and 19.9 fails. parseNumber has already
    // refused NaN, which would slip through both comparisons below.
    double numberFrom (const juce::String& option, const juce::String& text, double low, double high)
    {
        const auto number = parseNumber (text);
        if (! number)
            fail (option + " needs a number, not \"" + text + "\"");
        const auto value = *number;
        if (value < low || value > high)
            fail (option + " takes " + juce::String (low) + " to " + juce::String (high) + ", not " + text);
        return value;
    }

    // Reads "--name value" and "--name=value" alike.
    class ArgumentReader
    {
    public:
        explicit ArgumentReader (const juce::StringArray& a) : arguments (a) {}

        bool done() const { return index >= arguments.size(); }
        int position() const { return index; }

        // Call it only while done() is false. The split is at the first "=", so "--set=mix=35%"
        // returns "--set" and leaves "mix=35%" pending for valueOf. Arguments with a single dash
        // are not split.
        juce::String next()
        {
            auto argument = arguments[index++];
            if (argument.startsWith ("--") && argument.contains ("="))
            {
                pendingValue = argument.fromFirstOccurrenceOf ("=", false, false);
                return argument.upToFirstOccurrenceOf ("=", false, false);
            }
            return argument;
        }

        // A value given with "=" comes first, even an empty one as in "--preset=". Otherwise the
        // next argument is taken whatever it looks like, so a value may begin with a dash.
        juce::String valueOf (const juce::String& option)
        {
            // The exchange empties the pending value, so it cannot be taken again by a later
            // option.
            if (pendingValue)
                return *std::exchange (pendingValue, std::nullopt);
            if (done())
                fail (option + " needs a value");
            return arguments[index++];
        }

        // Makes "--quiet=1" an error instead of dropping the "1" unnoticed.
        void refuseValue (const juce::String& option)
        {
            if (pendingValue)
                fail (option + " takes no value");
        }

    private:
        // Only a reference, so the array must outlive the reader.
        const juce::StringArray& arguments;
        int index = 0;
        // Set by next() and settled before the following call: valueOf takes it, or refuseValue
        // throws.
        std::optional<juce::String> pendingValue;
    };

    // The result tells parseOptions whether the option was a switch; if not, a value has to be
    // read for it.
    bool readSwitch (Options& o, const juce::String& option)
    {
        static const std::pair<const char*, bool Options::*> switches[] {
            { "--stereo-out", &Options::stereoOut },     { "--keep-latency", &Options::keepLatency },
            { "--float", &Options::floatOutput },        { "--quiet", &Options::quiet },
            { "--ir", &Options::impulse },               { "--list-presets", &Options::listPresets },
            { "--list-params", &Options::listParams },   { "--help", &Options::help },
            { "--batch", &Options::batch },
        };
        // The assignment yields true, which is also the answer that the option was found.
        for (const auto& [name, member] : switches)
            if (option == name)
                return o.*member = true;
        if (option == "-h")
            return o.help = true;
        return false;
    }

    // "auto" becomes an empty optional, which differs from zero: "--tail 0" stores 0.0 and asks
    // for no tail at all.
    std::optional<double> tailFrom (const juce::String& option, const juce::String& text)
    {
        if (text == "auto")
            return std::nullopt;
        return numberFrom (option, text, 0.0, 3600.0);
    }

    // Handles what readSwitch did not know, so a name that matches nothing here is unknown
    // altogether. An option given twice keeps its last value, except "--set", which collects them
    // all in the order typed. The block size and job count drop a fraction: 512.7 becomes 512.
    void readValueOption (Options& o, const juce::String& option, const juce::String& value)
    {
        if (option == "--plugin")
            o.plugin = fileFrom (value);
        else if (option == "--preset")
            o.preset = value;
        else if (option == "--preset-file")
            o.presetFile = fileFrom (value);
        else if (option == "--set")
        {
            // "=5" is refused for having no name, while "mix=" passes with an empty value. Spaces
            // around the first "=" are trimmed below, so "Decay = 2.8 s" gives "Decay" and "2.8
            // s".
            if (! value.contains ("=") || value.startsWith ("="))
                fail ("--set needs NAME=VALUE, not \"" + value + "\"");
            o.sets.emplace_back (value.upToFirstOccurrenceOf ("=", false, false).trim(), value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (option == "--state")
            o.state = fileFrom (value);
        else if (option == "--save-state")
            o.saveState = fileFrom (value);
        else if (option == "--tempo")
            o.tempo = numberFrom (option, value, 20.0, 999.0);
        else if (option == "--block")
            o.blockSize = static_cast<int> (numberFrom (option, value, 16.0, 8192.0));
        else if (option == "--tail")
            o.tailSeconds = tailFrom (option, value);
        else if (option == "--rate")
            o.impulseRate = numberFrom (option, value, 8000.0, 384000.0);
        else if (option == "--length")
            o.impulseLength = tailFrom (option, value);
        else if (option == "--report")
            o.report = fileFrom (value);
        else if (option == "--demo")
            o.demoFolder = fileFrom (value);
        else if (option == "--out-dir")
            o.outDir = fileFrom (value);
        else if (option == "--jobs" || option == "-j")
            o.jobs = static_cast<int> (numberFrom (option, value, 1.0, 256.0));
        else
            fail ("unknown option " + option + " (see --help)");
    }

    // The options that make one render each: the others make a batch, or do something else.
    bool rendersEach (const juce::String& option)
    {
        // Anything not listed here is passed on to each render, so a new option that concerns the
        // batch as a whole must be added to this list.
        return ! juce::StringArray { "--batch", "--out-dir", "--jobs", "-j", "--quiet" }.contains (option);
    }

    void checkBatch (Options& o, const juce::StringArray& files)
    {
        // An empty File means that the option was not given.
        if (o.outDir == juce::File())
            fail ("--batch needs --out-dir FOLDER");
        if (files.isEmpty())
            fail ("--batch needs input files or folders");
        // Pairs whether an option was given with its name, so that the message can say which one
        // is in the way.
        const std::pair<bool, const char*> alone[] {
            { o.impulse, "--ir" },           { o.report != juce::File(), "--report" },        { o.saveState != juce::File(), "--save-state" },
            { o.listPresets, "--list-presets" }, { o.listParams, "--list-params" },        { o.demoFolder != juce::File(), "--demo" },
        };
        for (const auto& [given, option] : alone)
            if (given)
                fail (juce::String (option) + " does not go with --batch");
        // Kept as typed; unlike the other paths, these are not resolved here.
        o.batchInputs = files;
    }

    void checkFiles (Options& o, const juce::StringArray& files)
    {
        if (o.batch)
            return checkBatch (o, files);
        // Zero can only mean that no job count was given, since the option itself takes 1 or more.
        if (o.outDir != juce::File() || o.jobs != 0)
            fail ("--out-dir and -j go with --batch");
        // Saving the state needs no audio files, but with files present it goes along with a
        // normal render, so it counts here only when there are none.
        const bool onlyListsOrSaves = o.listPresets || o.listParams || o.demoFolder != juce::File() || (o.saveState != juce::File() && files.isEmpty());
        const int wanted = o.impulse ? 1 : 2;
        if (onlyListsOrSaves && files.isEmpty())
            return;
        if (files.size() != wanted)
            fail (o.impulse ? "--ir needs one file: OUT.wav" : "needs two files: IN.wav OUT.wav (see --help)");
        if (! o.impulse)
            o.input = fileFrom (files[0]);
        // The output is the last file in both forms: files[0] with "--ir", files[1] after the
        // input otherwise.
        o.output = fileFrom (files[wanted - 1]);
    }
} // namespace

Options parseOptions (const juce::StringArray& arguments)
{
    Options o;
    juce::StringArray files;
    ArgumentReader reader (arguments);
    while (! reader.done())
    {
        // Noted before anything is read, so that the option can be copied below exactly as typed.
        const auto start = reader.position();
        const auto argument = reader.next();
        // A lone "-" counts as a file name. A file whose name starts with a dash needs a path in
        // front, such as "./-take.wav".
        if (! argument.startsWith ("-") || argument == "-")
        {
            files.add (argument);
            continue;
        }
        if (readSwitch (o, argument))
            reader.refuseValue (argument);
        else
            readValueOption (o, argument, reader.valueOf (argument));
        // This must follow the reading of the value, because the position is then past it:
        // "--tempo 90" copies two arguments and "--tempo=90" one. File names never get here.
        if (rendersEach (argument))
            o.renderArguments.addArray (arguments, start, reader.position() - start);
    }
    // Help needs no files, so the checks are skipped, but a bad option or value has already thrown
    // by now.
    if (! o.help)
        checkFiles (o, files);
    return o;
}

// The defaults in this text are written by hand and repeat those in Options, so change both
// together.
const char* usageText()
{
    return R"(Usage: velmora-render [options] IN.wav OUT.wav
       velmora-render --ir [options] OUT.wav
       velmora-render --batch --out-dir FOLDER [-j N] [options] FILES_OR_FOLDERS...
       velmora-render --list-presets | --list-params [settings]
       velmora-render --demo FOLDER

Renders a WAV or AIFF file (mono or stereo) through Velmora, loaded as a VST3 the way a DAW
loads it, at the file's rate, and writes a WAV file lined up with the input.

Settings, applied in this order:
  --state FILE          a saved state block
  --preset NAME         a factory preset (see --list-presets)
  --preset-file FILE    a .tapreset file
  --set NAME=VALUE      one parameter by identifier or name, its value as shown or in
                        its own unit, repeatable (see --list-params):
                        --set "Decay=2.8 s" --set mix=35% --set "Low cut=150 Hz" --set program=Echo
  --save-state FILE     writes the state block after the settings above
  --tempo BPM           host tempo for Pre+ sync (default 120)

Rendering:
  --stereo-out          a mono file renders to stereo
  --tail auto|SECONDS   after the input ends: auto (default) stops once the output has stayed
                        below -90 dBFS for one second, or after 40 s
  --keep-latency        keep the plug-in's delay instead of lining the output up
  --float               32-bit float output (default 24-bit)
  --block N             host block size (default 512)
  --ir                  renders the impulse response instead of a file
  --rate HZ             rate of the impulse response (default 48000)
  --length auto|SECONDS length of the impulse response (default auto)
  --report FILE.png     a picture of the result: waveform and spectrogram; for --ir the
                        energy decay per octave band with its T30
  --plugin PATH         another VST3 (the preset options work with Velmora only)
  --quiet               no progress bar

Batch:
  --batch               renders every file given, and the WAV and AIFF files in every folder
                        given, with the same settings; each output has its input's name
  --out-dir FOLDER      where the outputs go (made if missing; never an input's own folder)
  -j, --jobs N          renders at a time (default: one per core)

Exit codes: 1 input file, 2 options and settings, 3 output file, 4 plug-in.
)";
}
} // namespace render

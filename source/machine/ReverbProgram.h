#pragma once

#include "machine/FirstOrderFilter.h"
#include "machine/LeverSlot.h"
#include "machine/LineBank.h"
#include "machine/MachineSettings.h"
#include "machine/ReverbModulation.h"
#include "machine/Stereo.h"
#include "machine/ToneFilter.h"

#include <array>
#include <cstddef>

namespace halyard
{
// Program 0: a stereo reverberator. Tone filter, predelay with six early taps, three allpass diffusers,
// three independent loops whose decay follows the decay tables at low, mid and high frequencies, and a
// matrix of fixed and slowly moving taps into four output lines that feed the FRONT and REAR pairs.
class ReverbProgram
{
public:
    ReverbProgram();

    // Allocates the lines and designs the fixed filters; then as `restart`.
    void prepare (const MachineSettings& settings);
    // Restarts the modulation and recomputes the decay with the output level at its target at once (the
    // machine's reset, after `clear` with positions).
    void restart (const MachineSettings& settings) noexcept;
    // Loop gains, shelves and the output level target from time, lf and hf; takes effect in the next tick,
    // only the output level glides.
    void update (const MachineSettings& settings) noexcept;
    // Zeroes all lines and filter states; the modulation keeps running.
    void clear (bool resetPositions) noexcept;

    // frontBlend: 1 = FRONT pair, 0 = REAR pair.
    StereoSample process (float in, const LeverSlot& predelay, float frontBlend) noexcept;

    float loopGain (int loop) const noexcept { return loopGains[static_cast<std::size_t> (loop)]; }
    float outputLevelTarget() const noexcept { return levelTarget; }

private:
    // The program's lines, in its bank.
    enum Line : std::size_t
    {
        inputLine,
        rearDirectLine,
        firstDiffuserLine,
        firstLoopLine = firstDiffuserLine + 3,
        firstOutputLine = firstLoopLine + 3,
        lineCount = firstOutputLine + 4
    };

    // The least length of each line, longer than every delay it is read at: for the input line the
    // predelay lever at its top with the last early tap, for the loops their moving taps' widest swing.
    static constexpr std::array<int, lineCount> lineLengths { 2555, 487, 51, 141, 365, 2177, 2447, 2691,
                                                              1927, 1927, 1927, 1927 };

    static constexpr std::size_t loopLine (std::size_t loop) noexcept { return firstLoopLine + loop; }
    static constexpr std::size_t outputLine (std::size_t output) noexcept { return firstOutputLine + output; }

    struct Loop
    {
        FirstOrderFilter tapLowShelf, tapHighShelf; // on the first moving tap (loops 2 and 3)
    };

    struct EarlyTaps
    {
        float left, right, first;
    };

    float blockDc (float in) noexcept;
    EarlyTaps readEarlyTaps (const LeverSlot& predelay) const noexcept;
    float diffuse (float x) noexcept;
    FloatQuad sumTaps (const std::array<double, 3>& offsets) noexcept;
    template <std::size_t loopIndex>
    void addLoopTaps (FloatQuad& sums, const std::array<SplitDelay, 3>& swings) noexcept;
    void designLoop (std::size_t index, int time, int lf, int hf) noexcept;

    LineBank<lineLengths> lines;
    std::array<Loop, 3> loops;
    // The three loops side by side, one per lane: their gains and the shelves inside them.
    FloatQuad loopGains {};
    FirstOrderFilters loopLowShelves, loopHighShelves;

    float dcState = 0.0f;
    double dcCoefficient = 0.0;
    ToneFilter<reverbTone> toneFilter;
    FirstOrderFilter inputShelf;
    ReverbModulation modulation;

    float levelTarget = 1.0f;
    float level = 1.0f;
    bool levelImmediate = true;
};
} // namespace halyard

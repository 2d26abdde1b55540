/*
 * Turns one input sample per tick into a stereo reverb sample. The input loses its DC, passes the
 * tone filter and enters the input line; the first early tap then runs through the diffusers into
 * three parallel feedback loops, while the other early taps go straight to the front outputs. Taps
 * on the loops are summed with signs into four output lines, two for each pair of outputs.
 * Settings reach the audio path only through update, which redesigns the loop gains and shelves.
 * prepare must come before process, since it sets up the lines and the fixed filters.
 */
#include "machine/ReverbProgram.h"

#include "machine/ProgramTap.h"
#include "machine/Rates.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halyard
{
namespace
{
    // The voicing of the program; nothing changes it.
    struct Voicing
    {
        // Has an effect only while levelCompensation is on; with it off the level target is
        // plainly 1.
        double outputScale = 1.0;
        double excursionMs = 2.5;
        double inputShelfDecibels = 0.0;
        // Scales the early taps in the front outputs and the direct path to the rear, but not the
        // signal that feeds the diffusers.
        double earlyGain = 1.0;
        double inputGain = 0.5;
        double rearDirectGain = 0.638;
        double updatePeriodMs = 10.0;
        double modulatedTapGain = 0.8165;
        bool levelCompensation = true;
    };
    constexpr Voicing voicing;

    // Decay tables by time step: nominal time (level compensation), mid RT60 (loop gains), level divisor.
    constexpr std::array<double, 16> nominalTime { 0.43, 0.6,  0.81, 0.99, 1.25, 1.51, 1.79, 2.01,
                                                   2.27, 2.49, 2.78, 3.01, 3.27, 3.61, 3.97, 4.43 };
    constexpr std::array<double, 16> midRt60 { 0.4795, 0.6357, 0.8726, 1.0957, 1.3337, 1.5847, 1.8509, 2.067,
                                               2.3282, 2.5798, 2.8864, 3.1282, 3.3809, 3.7157, 4.1317, 4.6213 };
    constexpr std::array<double, 16> levelDivisor { 0.2093, 0.2199, 0.2389, 0.2605, 0.2866, 0.3156, 0.3499, 0.3779,
                                                    0.4131, 0.4439, 0.4839, 0.5173, 0.5525, 0.5956, 0.6483, 0.7113 };

    using ByMultiplier = std::array<double, 4>;

    // By time step and lf step.
    constexpr std::array<ByMultiplier, 16> lowCorner { {
        { 527.5, 248, 442.6, 509 },    { 277.5, 225.2, 466.7, 506.1 }, { 438.5, 523.1, 418.6, 433 },
        { 269, 850.9, 387.3, 414 },    { 235.6, 400.5, 409.3, 411.8 }, { 249.5, 355.4, 370.4, 379.7 },
        { 258.2, 1200, 358.1, 374.6 }, { 263.5, 315.4, 352.2, 355.9 }, { 266, 120, 374.7, 378.4 },
        { 290, 643.3, 324.2, 376.6 },  { 289.8, 170.4, 355.3, 379.8 }, { 292.5, 439, 367.6, 381.2 },
        { 290.5, 527.4, 387.9, 385.9 }, { 300, 120, 369.2, 379.8 },    { 313.1, 120, 355.2, 366.5 },
        { 318.8, 120, 349.4, 363.4 },
    } };
    constexpr std::array<ByMultiplier, 16> lowRt60 { {
        { 2.0528, 0.4213, 0.9044, 1.3688 }, { 0.8311, 0.6163, 1.1327, 1.6589 }, { 0.5318, 0.8408, 1.4577, 2.1166 },
        { 0.4311, 1.0579, 1.7645, 2.5925 }, { 0.461, 1.2732, 2.1204, 2.9965 },  { 0.5599, 1.5279, 2.5485, 3.5324 },
        { 0.6844, 1.8327, 2.8851, 4.0912 }, { 0.7869, 2.0403, 3.264, 4.6157 },  { 0.9138, 2.4157, 3.5804, 4.9949 },
        { 1.0976, 2.5825, 4.1385, 5.4627 }, { 1.2437, 2.8443, 4.4818, 6.0811 }, { 1.3605, 3.1174, 4.79, 6.574 },
        { 1.5, 3.4356, 5.1523, 7.1344 },    { 1.6839, 3.7599, 5.8186, 7.7451 }, { 1.8661, 4.0832, 6.3559, 8.5592 },
        { 2.1001, 4.5258, 6.9677, 9.3587 },
    } };

    // By time step and hf step.
    constexpr std::array<ByMultiplier, 16> highCorner { {
        { 2156.7, 2156.7, 3201.1, 4441.9 }, { 2369.9, 2369.9, 4171.5, 5684.1 }, { 2396.5, 2632.4, 4366.7, 4922.8 },
        { 2491.1, 3248.1, 4451.5, 5130.3 }, { 2562.5, 3754.3, 4683.9, 5246.2 }, { 2876.4, 3990.1, 4849.7, 5166.9 },
        { 3350.5, 4258.1, 5062.1, 5258.4 }, { 3629.6, 4467.8, 5222.4, 5299.3 }, { 3904, 4684, 5317.1, 5627.3 },
        { 4093.8, 4808.9, 5336.3, 5604 },   { 4284.1, 4920.3, 5369.6, 5644.2 }, { 4429.2, 5010.3, 5363.4, 5655.6 },
        { 4577.5, 5087.9, 5482.4, 5940.8 }, { 4714.4, 5144.6, 5529.2, 5878.4 }, { 4816, 5190.9, 5574.1, 5713.6 },
        { 4902.8, 5234.3, 5581.1, 5657.7 },
    } };
    constexpr std::array<ByMultiplier, 16> highRt60 { {
        { 0.2609, 0.2609, 0.2773, 0.3664 }, { 0.2654, 0.2654, 0.3338, 0.4968 }, { 0.2746, 0.2803, 0.4267, 0.6478 },
        { 0.281, 0.3279, 0.5234, 0.7846 },  { 0.2877, 0.3968, 0.6157, 0.9395 }, { 0.3146, 0.4648, 0.714, 1.1132 },
        { 0.3676, 0.5407, 0.8309, 1.2802 }, { 0.4192, 0.5975, 0.9158, 1.4383 }, { 0.4765, 0.6716, 1.0327, 1.6027 },
        { 0.5296, 0.7458, 1.1307, 1.8048 }, { 0.5848, 0.8348, 1.2661, 1.9621 }, { 0.6364, 0.893, 1.3894, 2.1492 },
        { 0.6891, 0.9617, 1.4841, 2.2906 }, { 0.7526, 1.0569, 1.617, 2.4846 },  { 0.842, 1.1552, 1.7678, 2.805 },
        { 0.9329, 1.308, 1.9605, 3.0808 },
    } };

    // Keeps the corner below half the program rate of 24000 Hz, where the tangent in
    // designHighShelf would run off to infinity.
    constexpr double highCornerLimit = 11000.0;

    // Each loop: its length, one fixed tap and three moving taps, and their weights into the four output
    // sums s0..s3.
    struct LoopLayout
    {
        // Feedback delay in ticks. A moving tap may lie beyond it, as 2281 does in the loop of
        // 2280, so the line has to hold the tap plus the full excursion: 2281 + 60 = 2341, within
        // the 2447 given in lineLengths.
        int length;
        int fixedTap;
        float fixedGain;
        std::array<int, 3> movingTap;
        // Which of the three modulators moves each tap. Each loop uses every modulator once, in
        // its own order.
        std::array<size_t, 3> modulator;
        FloatQuad fixedWeights;
        std::array<FloatQuad, 3> movingWeights;
        bool shelvesFirstMovingTap;
    };

    constexpr std::array<LoopLayout, 3> loopLayouts { {
        { 2009, 2008, 1.11f, { 550, 1298, 1678 }, { 0, 1, 2 }, { -1, -1, 1, 1 },
          { { { -1, 1, -1, 1 }, { 1, -1, -1, 1 }, { -1, -1, -1, -1 } } }, false },
        { 2280, 724, 1.0f, { 2281, 1254, 1860 }, { 1, 2, 0 }, { -1, -1, 1, 1 },
          { { { 1, -1, -1, 1 }, { 1, 1, 1, 1 }, { 1, -1, 1, -1 } } }, true },
        { 2523, 1631, 1.0f, { 2522, 1061, 2144 }, { 0, 1, 2 }, { 1, 1, -1, -1 },
          { { { -1, 1, -1, 1 }, { -1, 1, 1, -1 }, { -1, -1, -1, -1 } } }, true },
    } };

    // Each delay must stay below the matching diffuser entry in lineLengths (51, 141, 365).
    constexpr std::array<int, 3> diffuserDelay { 41, 132, 356 };

    constexpr float allpassGain = 0.70711f;
    constexpr float outputLineGain = 0.6247f;
    constexpr float levelGlide = 0.0016666667f; // one pole, time constant 600 ticks

    // Early taps read at predelay + 1 + offset.
    enum EarlyTap
    {
        t0,
        t389,
        t653,
        t285,
        t674,
        t938,
        earlyTapCount
    };
    // Indexed by EarlyTap, so both lists must keep the same order, and earlyTapCount must stay
    // last in the enum.
    constexpr std::array<int, earlyTapCount> earlyTapOffset { 0, 389, 653, 285, 674, 938 };

    constexpr int frontLeftDelay = 285;
    constexpr int rearLeftDelay = 194;
    constexpr int rearRightDelay = 241;

    ReverbModulation::Shape modulationShape()
    {
        return { voicing.excursionMs * programTicksPerMs, voicing.updatePeriodMs };
    }

    // Shelf whose gain is 1 at the Nyquist frequency and gainAtDc below `corner`.
    void designLowShelf (FirstOrderFilter& shelf, double corner, double gainAtDc) noexcept
    {
        // The tangent prewarps the corner for the bilinear transform. At DC the coefficients give
        // 2ml / (2l/m) = m * m, which is gainAtDc, and at Nyquist 2/2 = 1. At the corner itself
        // the gain is m, halfway in decibels.
        const double l = std::tan (std::numbers::pi * corner / programRate);
        const double m = std::sqrt (gainAtDc);
        const double norm = l / m + 1.0;
        shelf.setCoefficients ((m * l + 1.0) / norm, (m * l - 1.0) / norm, (l / m - 1.0) / norm);
    }

    // Shelf whose gain is 1 at DC and gainAtNyquist above `corner`.
    void designHighShelf (FirstOrderFilter& shelf, double corner, double gainAtNyquist) noexcept
    {
        // The mirror of the low shelf: 2b/2b = 1 at DC and e/f = e * e, which is gainAtNyquist, at
        // the top. The corner again sits at the halfway gain e.
        const double b = std::tan (std::numbers::pi * corner / programRate);
        const double e = std::sqrt (gainAtNyquist);
        const double f = 1.0 / e;
        shelf.setCoefficients ((e + b) / (f + b), (b - e) / (f + b), (b - f) / (f + b));
    }
} // namespace

ReverbProgram::ReverbProgram() : modulation (modulationShape()) {}

void ReverbProgram::prepare (const MachineSettings& settings)
{
    lines.prepare();

    dcCoefficient = std::exp (-2.0 * std::numbers::pi * 20.0 / programRate);

    // High shelf at a third of the program rate. At 0 dB it passes the signal on, but rounded: taking
    // it out changes the output.
    const double t = std::tan (std::numbers::pi / 3.0);
    // Same form as designHighShelf, with v in the place of e and t in that of b. At 0 dB both v
    // and w are 1, so the second and third coefficients are equal (about 0.268) and cancel except
    // for rounding.
    const double v = std::sqrt (std::pow (10.0, voicing.inputShelfDecibels / 20.0));
    const double w = 1.0 / v;
    inputShelf.setCoefficients ((v + t) / (w + t), (t - v) / (w + t), (t - w) / (w + t));

    restart (settings);
}

void ReverbProgram::restart (const MachineSettings& settings) noexcept
{
    modulation.reset();
    levelImmediate = true;
    update (settings);
}

void ReverbProgram::update (const MachineSettings& settings) noexcept
{
    // The clamped steps index the decay tables directly, so an out-of-range setting takes the
    // nearest end of its table.
    const int time = std::clamp (settings.time, 0, 15);
    const int lf = std::clamp (settings.lf, 0, 3);
    const int hf = std::clamp (settings.hf, 0, 3);
    for (size_t i = 0; i < loops.size(); ++i)
        designLoop (i, time, lf, hf);

    const auto t = (size_t) time;
    // At time step 0 this is sqrt((0.0575 * 0.43 + 0.0453) / 0.2093), about 0.578; at step 15 it
    // is about 0.649.
    const double compensation = std::sqrt ((0.0575 * nominalTime[t] + 0.0453) / levelDivisor[t]);
    levelTarget = voicing.levelCompensation ? static_cast<float> (compensation * voicing.outputScale) : 1.0f;
    // Between restart and the first processed tick any update sets the level directly; later
    // updates leave it to the glide in process.
    if (levelImmediate)
        level = levelTarget;
}

// The loop gain gives the mid RT60; the shelves turn it into the low and high RT60 of the tables.
void ReverbProgram::designLoop (std::size_t index, int time, int lf, int hf) noexcept
{
    const auto t = (size_t) time;
    // A gain of 10^(x / RT60) per pass adds up to -60 dB after RT60 seconds. For the loop of 2009
    // ticks x is about -0.251, so the shortest mid time of 0.4795 s gives a gain of about 0.299.
    const double x = -3.0 * loopLayouts[index].length / programRate;
    const double gain = std::pow (10.0, x / midRt60[t]);
    FirstOrderFilter lowShelf, highShelf;
    // Dividing by the mid gain leaves the shelf only the difference. It can be a boost: at time 0
    // and lf 0 the low gain of 0.755 over 0.299 makes about 2.52. The product with the loop gain
    // is still 10 to a negative power, below 1, so the loop decays at low frequencies too.
    designLowShelf (lowShelf, lowCorner[t][(size_t) lf], std::pow (10.0, x / lowRt60[t][(size_t) lf]) / gain);
    designHighShelf (highShelf, std::min (highCorner[t][(size_t) hf], highCornerLimit),
                     std::pow (10.0, x / highRt60[t][(size_t) hf]) / gain);
    loopGains[index] = static_cast<float> (gain);
    loopLowShelves.setLane (index, lowShelf);
    loopHighShelves.setLane (index, highShelf);

    auto& loop = loops[index];
    // The tap shelves share the design of the loop's own shelves but filter a different signal, so
    // they need a state of their own.
    loop.tapLowShelf.copyCoefficients (lowShelf);
    loop.tapHighShelf.copyCoefficients (highShelf);
}

// The level and its target are left alone, so clearing neither jumps nor restarts the output
// glide.
void ReverbProgram::clear (bool resetPositions) noexcept
{
    lines.clear (resetPositions);
    for (auto& loop : loops)
    {
        loop.tapLowShelf.reset();
        loop.tapHighShelf.reset();
    }
    loopLowShelves.reset();
    loopHighShelves.reset();
    dcState = 0.0f;
    toneFilter.reset();
    inputShelf.reset();
}

StereoSample ReverbProgram::process (float in, const LeverSlot& predelay, float frontBlend) noexcept
{
    levelImmediate = false;
    level += (levelTarget - level) * levelGlide;

    // All lines share this one step per tick; the reads and writes below count their delays from
    // it.
    lines.advance();
    lines.write (inputLine, toneFilter.process (blockDc (in)));
    const EarlyTaps early = readEarlyTaps (predelay);
    const float diffused = diffuse (early.first);
    lines.write (rearDirectLine, diffused);

    // Three loops fill three of the four lanes; the last stays zero here and its result is not
    // written to any line.
    FloatQuad loopOutputs {};
    for (size_t i = 0; i < loops.size(); ++i)
        loopOutputs[i] = lines.read (loopLine (i), loopLayouts[i].length);

    const auto sums = sumTaps (modulation.advance());

    const float loopInput = static_cast<float> (voicing.inputGain) * inputShelf.process (diffused);
    // The feedback is subtracted, so a sound returns with its sign flipped on each pass. Gain and
    // shelves work on the loop's end before the new input is added, so fresh sound enters
    // undamped.
    const FloatQuad fed = loopInput - loopGains * loopHighShelves.process (loopLowShelves.process (loopOutputs));
    for (size_t i = 0; i < loops.size(); ++i)
        lines.write (loopLine (i), fed[i]);
    for (size_t k = 0; k < lineCount - firstOutputLine; ++k)
        lines.write (outputLine (k), outputLineGain * sums[k]);

    const float frontLeft = level * lines.read (outputLine (1), frontLeftDelay) + early.left;
    const float frontRight = level * lines.read (outputLine (0), 0) + early.right;
    const float rearBlend = 1.0f - frontBlend;
    // Everything that changes state has run by now, and only rear reads are skipped. The rear
    // lines therefore hold their full history when the blend moves away from the front.
    if (rearBlend <= 0.0f)
        return { frontLeft, frontRight };

    const auto directGain = static_cast<float> (voicing.rearDirectGain * voicing.earlyGain);
    // The direct path enters the two rear sides with opposite signs and at different delays.
    const float rearLeft = -directGain * lines.read (rearDirectLine, rearLeftDelay)
                           + level * lines.read (outputLine (2), rearLeftDelay);
    const float rearRight = directGain * lines.read (rearDirectLine, rearRightDelay)
                            + level * lines.read (outputLine (3), rearRightDelay);
    // A linear crossfade: a frontBlend of 0.75 takes three quarters of the front and one quarter
    // of the rear.
    return { frontLeft + (rearLeft - frontLeft) * rearBlend, frontRight + (rearRight - frontRight) * rearBlend };
}

// One pole at 20 Hz subtracted from the input.
float ReverbProgram::blockDc (float in) noexcept
{
    dcState = static_cast<float> ((1.0 - dcCoefficient) * in + dcCoefficient * dcState);
    return in - dcState;
}

ReverbProgram::EarlyTaps ReverbProgram::readEarlyTaps (const LeverSlot& predelay) const noexcept
{
    std::array<float, earlyTapCount> t {};
    for (size_t o = 0; o < t.size(); ++o)
        t[o] = readSlotTap (lines.line (inputLine), predelay, 1 + earlyTapOffset[o]);
    const auto gain = static_cast<float> (voicing.earlyGain);
    // The sixth tap, t0, serves twice: weighted in the right output, and as the unscaled feed to
    // the diffusers.
    return { (0.36f * t[t285] - 0.255f * t[t674] + 0.225f * t[t938]) * gain,
             (0.255f * t[t389] - 0.36f * t[t0] - 0.225f * t[t653]) * gain, t[t0] };
}

// Three allpasses in series.
float ReverbProgram::diffuse (float x) noexcept
{
    for (size_t k = 0; k < diffuserDelay.size(); ++k)
    {
        const auto line = firstDiffuserLine + k;
        // The old value must be read before the new one is written. A single impulse of 1 through
        // the first stage comes out as -0.707 at once, 0.5 after 41 ticks and 0.354 after 82: it
        // is spread in time while all frequencies keep their level.
        const float v = lines.read (line, diffuserDelay[k]);
        const float w = x + allpassGain * v;
        lines.write (line, w);
        x = v - allpassGain * w;
    }
    return x;
}

FloatQuad ReverbProgram::sumTaps (const std::array<double, 3>& offsets) noexcept
{
    // Each modulator moves three taps, one in each loop, by the same swing.
    std::array<SplitDelay, 3> swings {};
    for (size_t m = 0; m < swings.size(); ++m)
        swings[m] = splitDelay (offsets[m]);

    FloatQuad sums {};
    addLoopTaps<0> (sums, swings);
    addLoopTaps<1> (sums, swings);
    addLoopTaps<2> (sums, swings);
    return sums;
}

// One loop's taps into the four sums, with its layout known to the compiler.
template <std::size_t loopIndex>
void ReverbProgram::addLoopTaps (FloatQuad& sums, const std::array<SplitDelay, 3>& swings) noexcept
{
    constexpr auto movingGain = static_cast<float> (voicing.modulatedTapGain);
    constexpr auto& layout = loopLayouts[loopIndex];
    auto& loop = loops[loopIndex];

    constexpr auto line = loopLine (loopIndex);
    const float fixed = layout.fixedGain * 0.75f * lines.read (line, layout.fixedTap);
    std::array<float, 3> moving {};
    for (size_t j = 0; j < moving.size(); ++j)
    {
        const auto swing = swings[layout.modulator[j]];
        // The tap positions are whole ticks, so adding one changes only the whole part of the
        // swing, and one split per modulator serves all three loops.
        moving[j] = lines.readFractional (line, { layout.movingTap[j] + swing.whole, swing.fraction });
    }
    // This tap sits at the very end of its loop, so it gets the same gain and damping as the
    // signal fed back there and does not sound brighter or louder than the decay around it.
    if constexpr (layout.shelvesFirstMovingTap)
        moving[0] = loopGains[loopIndex] * loop.tapHighShelf.process (loop.tapLowShelf.process (moving[0]));

    // The weights are all +1 or -1, so each tap is weighted into the four sums at once, exactly.
    FloatQuad weighted = fixed * layout.fixedWeights;
    for (size_t j = 0; j < moving.size(); ++j)
        weighted += (movingGain * moving[j]) * layout.movingWeights[j];
    sums += weighted;
}
} // namespace halyard

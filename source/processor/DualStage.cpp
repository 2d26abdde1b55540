/*
 * Runs a second machine beside or after the first and blends both wet pairs. updateGains sets the
 * ramp targets for a block, process advances the ramps sample by sample, and stopIfFinished resets
 * the machine once it has faded out. The active flag outlasts the switch, so that the fade-out can
 * finish.
 */
#include "processor/DualStage.h"

#include <algorithm>
#include <cmath>

namespace halyard
{
namespace
{
    constexpr float halfPi = 1.5707964f;
}

void DualStage::prepare (double rate, const MachineSettings& settings, const Controls& controls)
{
    lastSettings = settings;
    machine2.applySettings (settings);
    machine2.prepare (rate);
    rampSamples = std::max (1, static_cast<int> (std::lround (0.03 * rate)));
    active = false;
    updateGains (controls, true);
}

void DualStage::applySettings (const MachineSettings& settings) noexcept
{
    if (settings == lastSettings)
        return;
    machine2.applySettings (settings);
    lastSettings = settings;
}

void DualStage::updateGains (const Controls& controls, bool snap) noexcept
{
    const auto b = std::clamp (controls.balance, 0.0f, 1.0f);
    const auto machine2Heard = controls.on && b > 0.0f;
    // At b = 0.5 both gains are about 0.7071, so their squares sum to 1. The ends are set
    // outright, since the cosine of a float half pi is not quite 0.
    const auto target1 = ! machine2Heard ? 1.0f : (b >= 1.0f ? 0.0f : std::cos (b * halfPi));
    const auto target2 = ! machine2Heard ? 0.0f : (b >= 1.0f ? 1.0f : std::sin (b * halfPi));
    const auto targetSeries = controls.series ? 1.0f : 0.0f;

    if (snap)
    {
        gain1.snapTo (target1);
        gain2.snapTo (target2);
        series.snapTo (targetSeries);
    }
    else
    {
        gain1.rampTo (target1, rampSamples);
        gain2.rampTo (target2, rampSamples);
        series.rampTo (targetSeries, rampSamples);
    }

    // Switching off does not clear the flag here, since machine 2 must keep running while its gain
    // ramps down.
    if (controls.on)
        active = true;
}

void DualStage::reset() noexcept
{
    machine2.reset();
    active = false;
}

void DualStage::process (const float* input, float* wetLeft, float* wetRight, int numSamples) noexcept
{
    // The run buffers hold 256 samples, so 600 go as 256, 256 and 88.
    for (int start = 0; start < numSamples; start += runLength)
        processRun (input + start, wetLeft + start, wetRight + start, std::min (runLength, numSamples - start));
}

void DualStage::processRun (const float* input, float* wetLeft, float* wetRight, int numSamples) noexcept
{
    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        run.gain1[i] = gain1.advance();
        run.gain2[i] = gain2.advance();
        const auto u = series.advance();
        // Machine 1's output must be read here, before the second loop overwrites it with the mix.
        const auto machine1Mono = (wetLeft[i] + wetRight[i]) * 0.5f;
        run.input[i] = u == 0.0f ? input[i] : (u == 1.0f ? machine1Mono : (1.0f - u) * input[i] + u * machine1Mono);
    }

    machine2.processBlock (run.input.data(), run.left.data(), run.right.data(), run.wetGain.data(), run.dryGain.data(),
                           numSamples);

    for (size_t i = 0; i < (size_t) numSamples; ++i)
    {
        wetLeft[i] = run.gain2[i] * run.left[i] + run.gain1[i] * wetLeft[i];
        wetRight[i] = run.gain2[i] * run.right[i] + run.gain1[i] * wetRight[i];
    }
}

void DualStage::stopIfFinished (bool dualOn) noexcept
{
    // With dual on at balance 0 the gains also settle at 1 and 0, so dualOn is what keeps machine
    // 2 running then.
    if (active && ! dualOn && ! gain1.isRamping() && ! gain2.isRamping() && gain1.current == 1.0f && gain2.current == 0.0f)
        reset();
}
} // namespace halyard

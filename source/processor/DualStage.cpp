#include "processor/DualStage.h"

#include <algorithm>
#include <cmath>

namespace halyard
{
namespace
{
    constexpr float halfPi = 1.5707964f;
}

void DualStage::updateGains (const Controls& controls, double sampleRate, bool snap) noexcept
{
    const auto b = std::clamp (controls.balance, 0.0f, 1.0f);
    const auto machine2Heard = controls.on && b > 0.0f;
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
        const auto samples = std::max (1, static_cast<int> (std::lround (0.03 * sampleRate)));
        gain1.rampTo (target1, samples);
        gain2.rampTo (target2, samples);
        series.rampTo (targetSeries, samples);
    }

    if (controls.on)
        active = true;
}

StereoSample DualStage::process (float input, StereoSample machine1Wet, Machine& machine2) noexcept
{
    const auto g1 = gain1.advance();
    const auto g2 = gain2.advance();
    const auto u = series.advance();

    const auto machine1Mono = (machine1Wet.left + machine1Wet.right) * 0.5f;
    const auto machine2Input = u == 0.0f ? input : (u == 1.0f ? machine1Mono : (1.0f - u) * input + u * machine1Mono);

    StereoSample machine2Wet;
    machine2.processSample (machine2Input, machine2Wet.left, machine2Wet.right);

    return { g2 * machine2Wet.left + g1 * machine1Wet.left, g2 * machine2Wet.right + g1 * machine1Wet.right };
}

bool DualStage::hasFinished (bool dualOn) const noexcept
{
    return active && ! dualOn && ! gain1.isRamping() && ! gain2.isRamping() && gain1.current == 1.0f && gain2.current == 0.0f;
}
} // namespace halyard

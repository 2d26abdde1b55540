/*
 * Runs two linear peaks per tick through decibel conversion, fall-back and peak hold, then passes
 * the results to the meters. Ticks must share one millisecond clock.
 */
#include "editor/MeterFeed.h"

namespace hyui
{
namespace
{
constexpr float fallDbPerSecond = 30.0f;
constexpr double holdMs = 1000.0;
constexpr double clipHoldMs = 1500.0;
constexpr double longestStepSeconds = 0.2;

float decibels (float peak)
{
    return peak > 1.0e-6f ? 20.0f * std::log10 (peak) : -120.0f;
}
} // namespace

void MeterFeed::Channel::update (float peak, float seconds, double nowMs)
{
    // A louder peak takes over at once; otherwise -10 dB after 0.1 s of silence becomes -13 dB.
    level = juce::jmax (level - fallDbPerSecond * seconds, decibels (peak));

    if (level >= hold || nowMs > holdUntil)
    {
        hold = level;
        holdUntil = nowMs + holdMs;
    }
}

void MeterFeed::tick (double nowMs, const MeterReadings& readings, Meter& input, Meter& output)
{
    // The first tick has no earlier time, so nothing falls; a long gap counts as 0.2 s, at most a
    // 6 dB drop.
    const auto seconds = lastTick == 0.0 ? 0.0 : juce::jlimit (0.0, longestStepSeconds, (nowMs - lastTick) / 1000.0);
    lastTick = nowMs;

    in.update (readings.inputPeak, static_cast<float> (seconds), nowMs);
    out.update (readings.outputPeak, static_cast<float> (seconds), nowMs);

    if (readings.clipCount != lastClipCount)
    {
        lastClipCount = readings.clipCount;
        clipUntil = nowMs + clipHoldMs;
    }

    input.setLevels (in.level, in.hold, nowMs < clipUntil);
    output.setLevels (out.level, out.hold, false);
}
} // namespace hyui

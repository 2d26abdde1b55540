#pragma once

#include "editor/Meter.h"

namespace hyui
{
// What the audio side left for the meters since the last tick.
struct MeterReadings
{
    float inputPeak = 0.0f;  // linear, 1 at the converter's clip point
    float outputPeak = 0.0f; // linear full scale
    int clipCount = 0;       // running count of converter clips
};

// Turns the peaks taken on each editor tick into what the two meters show: the bars fall
// back at 30 dB/s, the peaks hold for a second, and CLIP stays lit for 1.5 s after a clip.
class MeterFeed
{
public:
    void tick (double nowMs, const MeterReadings& readings, Meter& input, Meter& output);

private:
    struct Channel
    {
        float level = -100.0f;
        float hold = -100.0f;
        double holdUntil = 0.0;

        void update (float peak, float seconds, double nowMs);
    };

    Channel in;
    Channel out;
    double clipUntil = 0.0;
    double lastTick = 0.0;
    int lastClipCount = 0;
};
} // namespace hyui

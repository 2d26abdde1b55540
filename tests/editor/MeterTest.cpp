/*
 * Checks the level meter and the feed that drives it. The meter tests set levels directly and look
 * at segment numbers or at pixels in the middle of a segment. The feed tests play a series of
 * timed ticks with peaks and a running clip total, and read from the meters how the bar falls, the
 * peak holds and the clip light lasts. Times are passed in as numbers, so these tests do not wait
 * on a real clock.
 */
#include "Rendering.h"
#include "editor/Meter.h"
#include "editor/MeterFeed.h"

using namespace rendering;
namespace palette = hyui::palette;

namespace
{
const juce::Colour yellow { 0xffe8d23a };
const juce::Colour green { 0xff5ad65a };

// Keeps the meter's default floor, which the cases below place at -48 dB. The size matters: the
// pixel positions used by the tests follow from a width of 302 and a height of 24.
std::unique_ptr<hyui::Meter> makeInputMeter()
{
    auto meter = std::make_unique<hyui::Meter>();
    meter->label = "INPUT";
    meter->hasClipLight = true;
    meter->setSize (302, 24);
    return meter;
}

std::unique_ptr<hyui::Meter> makeOutputMeter()
{
    auto meter = std::make_unique<hyui::Meter>();
    meter->label = "OUTPUT";
    meter->floorDb = -60.0f;
    meter->setSize (302, 24);
    return meter;
}

TEST (Meter, SegmentIndexOfALevel)
{
    const auto input = makeInputMeter();
    const auto output = makeOutputMeter();
    // The 24 segments divide the range from the floor to 0 dB, 2 dB each for INPUT and 2.5 dB for
    // OUTPUT. So -3 dB is 45 / 2 = 22.5, segment 22, on INPUT and 57 / 2.5 = 22.8, also 22, on
    // OUTPUT. The floor itself and anything lower give -1, and levels above 0 dB stay at 23.
    const std::tuple<const hyui::Meter*, float, int> cases[] = {
        { input.get(), -2.0f, 23 },  { input.get(), -3.0f, 22 },   { input.get(), -47.0f, 0 },
        { input.get(), -48.0f, -1 }, { input.get(), -120.0f, -1 }, { input.get(), 0.0f, 23 },
        { input.get(), 12.0f, 23 },  { output.get(), -2.5f, 23 },  { output.get(), -3.0f, 22 },
        { output.get(), -59.0f, 0 }, { output.get(), -60.0f, -1 },
    };

    for (const auto& [meter, db, index] : cases)
        EXPECT_EQ (meter->segmentFor (db), index) << meter->label << " at " << db << " dB";
}

// Centre of segment i: the bar starts at 64 and segments are v + 2 apart.
juce::Point<int> segmentCentre (const hyui::Meter& meter, int index)
{
    const auto rest = meter.getWidth() - 64.0f;
    // Both forms leave 184 pixels at width 302: 238 - 46 - 8 with the clip zone, 238 - 54 without.
    // Taking off 23 gaps of 2 leaves 138 for 24 segments, so v is 5.75. Segment 0 is then sampled
    // at x 66 and segment 23 at x 245.
    const auto barWidth = meter.hasClipLight ? (rest - 46.0f) - 8.0f : rest - 54.0f;
    const auto v = (barWidth - 46.0f) / 24.0f;
    return { static_cast<int> (64.0f + index * (v + 2.0f) + v / 2), 12 };
}

juce::Colour segmentSeen (const juce::Image& image, const hyui::Meter& meter, int index)
{
    const auto centre = segmentCentre (meter, index);
    return image.getPixelAt (centre.x, centre.y);
}

TEST (Meter, SegmentColoursByLevel)
{
    auto input = makeInputMeter();
    auto output = makeOutputMeter();
    input->setLevels (0.0f, 0.0f, false);
    output->setLevels (0.0f, 0.0f, false);
    const auto inputImage = render (*input);
    const auto outputImage = render (*output);
    saveForReview (inputImage, "meter input full");
    saveForReview (outputImage, "meter output full");

    for (int i = 0; i < hyui::Meter::segments; ++i)
    {
        // The colours change at different indices because the segments differ in size. Yellow
        // starts at -10 dB on both: 19 * 2 - 48 and 20 * 2.5 - 60. Red starts at segment 22, which
        // is -4 dB on INPUT and -5 dB on OUTPUT.
        const auto inputColour = i >= 22 ? palette::clipRed : (i >= 19 ? yellow : green);
        const auto outputColour = i >= 22 ? palette::clipRed : (i >= 20 ? yellow : green);
        EXPECT_TRUE (near (segmentSeen (inputImage, *input, i), inputColour)) << "INPUT segment " << i;
        EXPECT_TRUE (near (segmentSeen (outputImage, *output, i), outputColour)) << "OUTPUT segment " << i;
    }
}

TEST (Meter, UnlitSegmentsAreFaintExceptTheHoldSegment)
{
    auto meter = makeInputMeter();
    meter->setLevels (-30.0f, -10.0f, false); // lit up to 9, hold at 19
    const auto image = render (*meter);
    saveForReview (image, "meter input partly lit");
    // Unlit segments are translucent, so their expected colour is their own at alpha 41 over this
    // darkened bar, not over the plain window.
    const auto barBackground = over (palette::windowFill, juce::Colour (0x8c000000));

    EXPECT_TRUE (near (segmentSeen (image, *meter, 9), green));
    EXPECT_TRUE (near (segmentSeen (image, *meter, 10), over (barBackground, green.withAlpha (static_cast<juce::uint8> (41)))));
    EXPECT_TRUE (near (segmentSeen (image, *meter, 19), yellow));
    EXPECT_TRUE (near (segmentSeen (image, *meter, 20), over (barBackground, yellow.withAlpha (static_cast<juce::uint8> (41)))));
}

TEST (Meter, ClipLightShowsTheClipFlag)
{
    auto meter = makeInputMeter();
    // The LED sits in the middle of the first 16 pixels of the clip zone, which starts at 256.
    const juce::Point<int> led { 263, 11 };

    // Levels far below the floor light no segment, so the flag alone decides what the picture
    // shows.
    meter->setLevels (-120.0f, -120.0f, true);
    const auto on = render (*meter);
    saveForReview (on, "meter clip on");
    meter->setLevels (-120.0f, -120.0f, false);
    const auto off = render (*meter);
    saveForReview (off, "meter clip off");

    EXPECT_TRUE (near (on.getPixelAt (led.x, led.y), palette::clipRed, 6));
    EXPECT_TRUE (near (off.getPixelAt (led.x, led.y), juce::Colour (0xff3a1416)));
}

TEST (Meter, SetLevelsReportsOnlyRealChanges)
{
    auto meter = makeInputMeter();
    struct Step
    {
        float level, hold;
        bool clip;
        bool changes;
    };
    // The steps run on one meter and each is compared with the one before. On INPUT, -9 and -9.5
    // dB both fall in segment 19, so nothing visible changes; moving the hold from -9 to -4 dB
    // takes it from segment 19 to 22.
    const Step steps[] = {
        { -120.0f, -120.0f, false, false }, // nothing lit, as at the start
        { -9.0f, -9.0f, false, true },
        { -9.5f, -9.0f, false, false }, // same segment
        { -9.5f, -9.0f, true, true },
        { -9.5f, -9.0f, true, false },
        { -9.5f, -4.0f, true, true },
    };

    for (const auto& step : steps)
        EXPECT_EQ (meter->setLevels (step.level, step.hold, step.clip), step.changes) << step.level << " " << step.hold << " " << step.clip;
}

// Ticks the feed every 33 ms and remembers what the INPUT meter shows.
struct FeedRun
{
    hyui::MeterFeed feed;
    std::unique_ptr<hyui::Meter> input = makeInputMeter();
    std::unique_ptr<hyui::Meter> output = makeOutputMeter();
    double now = 10000.0;

    // Both meters get the same peak. The clips argument is a running total, as the processor keeps
    // it, and not the number of clips since the last tick.
    void tickAt (double time, float peak, int clips = 0)
    {
        now = time;
        feed.tick (now, { peak, peak, clips }, *input, *output);
    }

    void tickUntil (double end, int clips = 0)
    {
        // Sends silence in 33 ms steps and stops at the last one that still fits: from 10000 to
        // 10500 that is 15 steps, ending at 10495. Callers pass the current clip total so that no
        // new clip is seen.
        while (now + 33.0 <= end)
            tickAt (now + 33.0, 0.0f, clips);
    }
};

TEST (MeterFeed, BarFallsThirtyDecibelsPerSecondWhileThePeakHolds)
{
    FeedRun run;
    run.tickAt (10000.0, 1.0f);
    EXPECT_EQ (run.input->litSegment(), 23);
    EXPECT_EQ (run.output->litSegment(), 23);

    run.tickUntil (10500.0); // 0.495 s later: -14.85 dB
    EXPECT_EQ (run.input->litSegment(), run.input->segmentFor (-14.85f));
    EXPECT_EQ (run.input->holdSegment(), 23);
    EXPECT_EQ (run.output->litSegment(), run.output->segmentFor (-14.85f));

    // Ends exactly at 10990, 990 ms after the peak, with the hold still up. The next tick at 1023
    // ms finds it expired, and the bar has by then fallen 1.023 * 30 = 30.69 dB.
    run.tickUntil (10990.0);
    EXPECT_EQ (run.input->holdSegment(), 23);

    run.tickAt (11023.0, 0.0f); // the hold has run out: it drops to the falling bar
    EXPECT_EQ (run.input->holdSegment(), run.input->litSegment());
    EXPECT_EQ (run.input->litSegment(), run.input->segmentFor (-30.69f));
}

TEST (MeterFeed, AStalledTickLetsTheBarFallAtMostSixDecibels)
{
    FeedRun run;
    run.tickAt (10000.0, 0.7f); // -3.1 dB
    // A full second at 30 dB/s would take the bar 30 dB down. The fall in one tick is capped at 6
    // dB, so it stops near -3.1 - 6 = -9.1 dB.
    run.tickAt (11000.0, 0.0f);
    EXPECT_EQ (run.input->litSegment(), run.input->segmentFor (-9.1f));
}

TEST (MeterFeed, ClipLightHoldsForOneAndAHalfSecondsAfterTheLastClip)
{
    FeedRun run;
    run.tickAt (10000.0, 0.0f, 0);
    EXPECT_FALSE (run.input->clipShown());

    run.tickAt (10033.0, 0.0f, 1);
    EXPECT_TRUE (run.input->clipShown());
    // The last tick is at 11485, 1452 ms after the clip, so the light is still on. The next run
    // ends at 11551, 1518 ms after it, just past the limit.
    run.tickUntil (11500.0, 1);
    EXPECT_TRUE (run.input->clipShown());
    run.tickUntil (11570.0, 1);
    EXPECT_FALSE (run.input->clipShown());

    run.tickAt (12000.0, 0.0f, 2);
    run.tickAt (13000.0, 0.0f, 3); // a further clip extends the light
    // Counted from the second clip at 13000, the ticks end at 14452 and then 14518, again 1452 and
    // 1518 ms later. Counted from the first clip, the light would already be out.
    run.tickUntil (14480.0, 3);
    EXPECT_TRUE (run.input->clipShown());
    run.tickUntil (14540.0, 3);
    EXPECT_FALSE (run.input->clipShown());
    EXPECT_FALSE (run.output->clipShown());
}

TEST (MeterFeed, ClipsCountedBeforeTheEditorOpenedLightTheClipAtOnce)
{
    FeedRun run;
    // The feed's first total is compared with zero, not taken as a starting point, so 17 earlier
    // clips count as new.
    run.tickAt (10000.0, 0.0f, 17);
    EXPECT_TRUE (run.input->clipShown());
}
} // namespace

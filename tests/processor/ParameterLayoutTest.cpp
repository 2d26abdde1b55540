/*
 * Pins down what a host and a user see of the processor's parameters: their order and IDs, the
 * text shown for a value, the shape of the ranges, and the reading of typed text back into a
 * value. The fixture owns a processor and looks parameters up by ID. Values pass through each
 * parameter's own conversion to and from 0 to 1, so the text tests exercise the ranges as well.
 */
#include "processor/HalyardProcessor.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterTexts.h"

#include <gtest/gtest.h>

#include <bit>

namespace
{
// GoogleTest builds a new fixture for each test, so each one starts with a new processor and its
// default values.
class ParameterLayoutTest : public testing::Test
{
protected:
    // An unknown ID throws, which GoogleTest reports as a failure of that one test; returning a
    // reference leaves no way to hand back null.
    juce::RangedAudioParameter& parameter (std::string_view id)
    {
        auto* found = processor.parameters.getParameter (juce::String (id.data(), id.size()));
        if (found == nullptr)
            throw std::runtime_error ("no parameter " + std::string (id));
        return *found;
    }

    // Takes the value in the parameter's own units. getText expects 0 to 1, so the value is
    // converted first and the text is that of the nearest legal value. 1024 is the length limit,
    // far above the length of the texts compared here.
    juce::String textAt (std::string_view id, float value)
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (value), 1024);
    }

    HalyardProcessor processor;
};

TEST_F (ParameterLayoutTest, ListsEveryParameterInHostOrderWithVersionHintAndNoLabel)
{
    const auto& hostParameters = processor.getParameters();
    // The loop below indexes the host's list by positions in parameterIds, so a difference in size
    // has to stop the test here.
    ASSERT_EQ (hostParameters.size(), static_cast<int> (halyard::parameterIds.size()));

    for (size_t i = 0; i < halyard::parameterIds.size(); ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (hostParameters[static_cast<int> (i)]);
        ASSERT_NE (p, nullptr);
        // data() is read up to a terminating null, so the entries of parameterIds must be
        // null-terminated text.
        EXPECT_EQ (p->getParameterID(), juce::String (halyard::parameterIds[i].data())) << i;
        EXPECT_EQ (p->getVersionHint(), 1) << p->getParameterID();
        EXPECT_TRUE (p->getLabel().isEmpty()) << p->getParameterID();
        EXPECT_TRUE (p->isAutomatable()) << p->getParameterID();
    }

    // Compares addresses: the host must be given the very parameter registered as "bypass", not
    // another one with the same value.
    EXPECT_EQ (processor.getBypassParameter(), &parameter ("bypass"));
}

struct TextCase
{
    std::string_view id;
    // In the parameter's own units, not normalised: 63 for ldelay, which shows as 315 ms.
    float value;
    const char* text;
};

class ParameterTextTest : public ParameterLayoutTest, public testing::WithParamInterface<TextCase>
{
};

TEST_P (ParameterTextTest, ShowsTheExpectedText)
{
    const auto& c = GetParam();
    EXPECT_EQ (textAt (c.id, c.value), juce::String (c.text)) << c.id << " at " << c.value;
}

// The cases sit where the form of a text changes. A cut filter shows Off only at the end of its
// range: 20 Hz is Off, 20.01 Hz is "20 Hz". The number of decimals follows the value before
// rounding, so 9999 Hz gives "10.00 kHz" but 12000 Hz "12.0 kHz", and 9.96 ms gives "10.0 ms" but
// 10 ms "10 ms". The mix text is not the knob position: 0.5 shows 15 %.
INSTANTIATE_TEST_SUITE_P (EdgeCases, ParameterTextTest,
                          testing::Values (TextCase { "lowcut", 20.0f, "Off" },
                                           TextCase { "lowcut", 20.01f, "20 Hz" },
                                           TextCase { "lowcut", 200.0f, "200 Hz" },
                                           TextCase { "lowcut", 999.4f, "999 Hz" },
                                           TextCase { "lowcut", 1500.0f, "1.50 kHz" },
                                           TextCase { "highcut", 20000.0f, "Off" },
                                           TextCase { "highcut", 19990.0f, "20.0 kHz" },
                                           TextCase { "highcut", 9999.0f, "10.00 kHz" },
                                           TextCase { "highcut", 1500.0f, "1.50 kHz" },
                                           TextCase { "highcut", 12000.0f, "12.0 kHz" },
                                           TextCase { "phase", 0.0f, "0.0 ms" },
                                           TextCase { "phase", 1.0f, "0.0 ms" },
                                           TextCase { "phase", 2.0f, "0.2 ms" },
                                           TextCase { "phase", 6.0f, "3.2 ms" },
                                           TextCase { "phase2", 10.0f, "13.3 ms" },
                                           TextCase { "ldelay", 63.0f, "315 ms" },
                                           TextCase { "echo", 1.0f, "5 ms" },
                                           TextCase { "rdelay2", 0.0f, "0 ms" },
                                           TextCase { "balance", 0.333f, "67 : 33" },
                                           TextCase { "balance", 0.0f, "100 : 0" },
                                           TextCase { "balance", 1.0f, "0 : 100" },
                                           TextCase { "balance", 0.125f, "88 : 12" },
                                           TextCase { "mix", std::bit_cast<float> (0x3EEAEC07u), "13 %" },
                                           TextCase { "mix", 0.5f, "15 %" },
                                           TextCase { "mix", 1.0f, "100 %" },
                                           TextCase { "mix", 0.0f, "0 %" },
                                           TextCase { "duck", 0.125f, "12 %" },
                                           TextCase { "width", 2.0f, "200 %" },
                                           TextCase { "preplus", 9.96f, "10.0 ms" },
                                           TextCase { "preplus", 10.0f, "10 ms" },
                                           TextCase { "preplus", 125.5f, "125.5 ms" },
                                           TextCase { "preplus", 250.0f, "250 ms" },
                                           TextCase { "preplus", 100.0f / 3.0f, "33.3333 ms" },
                                           TextCase { "preplus", 0.0f, "0.0 ms" },
                                           TextCase { "time", 10.0f, "2.8 s" },
                                           TextCase { "prenote", 3.0f, "1/16" },
                                           TextCase { "outputs", 0.0f, "Rear" },
                                           TextCase { "routing", 1.0f, "Series" }));

struct MidpointCase
{
    std::string_view id;
    // The value expected at the normalised position 0.5, in the parameter's own units.
    float value;
};

class NormalisedMidpointTest : public ParameterLayoutTest, public testing::WithParamInterface<MidpointCase>
{
};

TEST_P (NormalisedMidpointTest, SitsWhereTheRangeShapeSays)
{
    const auto& c = GetParam();
    // The expected values run from 0.5 to about 4472, so the tolerance scales with them; the way
    // back is normalised and takes a fixed one.
    EXPECT_NEAR (parameter (c.id).convertFrom0to1 (0.5f), c.value, c.value * 1e-5f) << c.id;
    EXPECT_NEAR (parameter (c.id).convertTo0to1 (c.value), 0.5f, 1e-5f) << c.id;
}

// The midpoint reveals the curve. lowcut runs from 20 to 2000 Hz, and 200 is their geometric mean,
// sqrt(20 * 2000), so equal knob travel gives equal frequency ratios; a linear range would give
// 1010. In the same way 4472.136 is sqrt(1000 * 20000). For preplus, 62.5 is a quarter of 250, as
// a square law gives.
INSTANTIATE_TEST_SUITE_P (Ranges, NormalisedMidpointTest,
                          testing::Values (MidpointCase { "preplus", 62.5f },
                                           MidpointCase { "lowcut", 200.0f },
                                           MidpointCase { "highcut", 4472.136f },
                                           MidpointCase { "width", 1.0f },
                                           MidpointCase { "mix", 0.5f }));

// Without clamping, 5 Hz on this logarithmic range would come out as log(5 / 20) / log(2000 / 20),
// about -0.30, and 5000 Hz as about 1.20. Both directions are checked, because a position outside
// 0 to 1 must not lead to a frequency outside the range either.
TEST_F (ParameterLayoutTest, FrequencyRangesClampOutsideValues)
{
    auto& lowCut = parameter ("lowcut");
    EXPECT_FLOAT_EQ (lowCut.convertTo0to1 (5.0f), 0.0f);
    EXPECT_FLOAT_EQ (lowCut.convertTo0to1 (5000.0f), 1.0f);
    EXPECT_FLOAT_EQ (lowCut.convertFrom0to1 (-1.0f), 20.0f);
    EXPECT_FLOAT_EQ (lowCut.convertFrom0to1 (2.0f), 2000.0f);
}

TEST_F (ParameterLayoutTest, MixDefaultHasItsExactBitPattern)
{
    const auto& mix = parameter ("mix");
    // Comparing bits leaves no room for rounding: the default has to come back through the range
    // conversion as exactly this float, about 0.4588, which the text table shows as 13 %.
    EXPECT_EQ (std::bit_cast<uint32_t> (mix.convertFrom0to1 (mix.getDefaultValue())), 0x3EEAEC07u);
}
// The tools read the texts the plug-in shows, typed as a user types them: the value read is the one shown.
struct TypedCase
{
    std::string_view id;
    const char* typed;
    const char* shown;
};

class TypedTextTest : public ParameterLayoutTest, public testing::WithParamInterface<TypedCase>
{
};

TEST_P (TypedTextTest, ReadsBackAsTheTextShown)
{
    const auto& c = GetParam();
    auto& p = parameter (c.id);
    const auto value = halyard::valueFromShownText (p, c.typed);
    // The optional is dereferenced on the next line, so an unread text must end the test here.
    ASSERT_TRUE (value.has_value()) << c.id << " typed as \"" << c.typed << "\"";
    // Compares texts rather than numbers, since the shown text is rounded and several values can
    // share it.
    EXPECT_EQ (textAt (c.id, *value), juce::String (c.shown)) << c.id << " typed as \"" << c.typed << "\"";
}

// Case, spacing and unit may differ from the shown form: "0.1 s" is read as 100 ms. The answer
// comes in the parameter's own spelling, so hf turns "x 0.5" into "x 0.50" while lf turns "X0.50"
// into "x 0.5".
INSTANTIATE_TEST_SUITE_P (ShownForms, TypedTextTest,
                          testing::Values (TypedCase { "mix", "35 %", "35 %" },
                                           TypedCase { "mix", "100%", "100 %" },
                                           TypedCase { "duck", "40 %", "40 %" },
                                           TypedCase { "width", "140%", "140 %" },
                                           TypedCase { "lowcut", "off", "Off" },
                                           TypedCase { "lowcut", "150 Hz", "150 Hz" },
                                           TypedCase { "lowcut", "1.2kHz", "1.20 kHz" },
                                           TypedCase { "highcut", "12 kHz", "12.0 kHz" },
                                           TypedCase { "highcut", "Off", "Off" },
                                           TypedCase { "preplus", "40 ms", "40 ms" },
                                           TypedCase { "preplus", "0.1 s", "100 ms" },
                                           TypedCase { "balance", "30 : 70", "30 : 70" },
                                           TypedCase { "time", "2.8s", "2.8 s" },
                                           TypedCase { "hf", "x 0.5", "x 0.50" },
                                           TypedCase { "lf", "X0.50", "x 0.5" },
                                           TypedCase { "prenote", "1/16", "1/16" },
                                           TypedCase { "prenote", "1/16t", "1/16T" },
                                           TypedCase { "program2", "echo", "Echo" },
                                           TypedCase { "chorus", "ii", "II" },
                                           TypedCase { "outputs", "FRONT", "Front" },
                                           TypedCase { "noise", "on", "On" },
                                           TypedCase { "ldelay", "40 ms", "40 ms" },
                                           TypedCase { "phase", "3.2ms", "3.2 ms" }));

TEST_F (ParameterLayoutTest, TextsNoParameterShowsReadAsNothing)
{
    // Text that does not fit must give no value rather than the nearest one: 0.5 and 150 lack
    // their unit, 42 ms lies between the 5 ms steps of ldelay, and 30 : 60 does not add up to 100.
    // Only the first entry names std::pair; it fixes the element type for the bare braces after
    // it.
    for (const auto& [id, typed] : { std::pair { "mix", "loud" }, { "mix", "0.5" }, { "ldelay", "42 ms" }, { "time", "2.9 s" },
                                     { "lowcut", "150" }, { "balance", "30 : 60" }, { "noise", "maybe" }, { "program", "" } })
        EXPECT_FALSE (halyard::valueFromShownText (parameter (id), typed).has_value()) << id << " typed as \"" << typed << "\"";
}

// Every step of every stepped parameter, and values across every continuous one. Frequencies just
// under 1000 Hz show "1000 Hz", and 1000 Hz itself may come back from the knob's range a hair under
// it: those two texts read back across that edge.
TEST_F (ParameterLayoutTest, EveryShownTextReadsBackAsItself)
{
    for (auto* hostParameter : processor.getParameters())
    {
        auto& p = *dynamic_cast<juce::RangedAudioParameter*> (hostParameter);
        // JUCE reports a very large step count for a continuous parameter, so above 64 steps the
        // range is sampled at 101 points, 0.00 to 1.00 in hundredths. Dividing by steps - 1 makes
        // the last point exactly 1 and needs at least two steps.
        const auto steps = p.getNumSteps() <= 64 ? p.getNumSteps() : 101;
        for (int i = 0; i < steps; ++i)
        {
            const auto shown = p.getText (static_cast<float> (i) / static_cast<float> (steps - 1), 1024);
            const auto value = halyard::valueFromShownText (p, shown);
            ASSERT_TRUE (value.has_value()) << p.getParameterID() << " shows \"" << shown << "\"";
            const auto shownAgain = p.getText (p.convertTo0to1 (*value), 1024);
            // Comparing both texts as a pair limits the exception to this one edge, in either
            // direction; another mismatch still fails below.
            const auto acrossTheEdge = juce::StringArray { shown, shownAgain } == juce::StringArray { "1.00 kHz", "1000 Hz" }
                                       || juce::StringArray { shown, shownAgain } == juce::StringArray { "1000 Hz", "1.00 kHz" };
            if (! acrossTheEdge)
            {
                EXPECT_EQ (shownAgain, shown) << p.getParameterID();
            }
        }
    }
}
} // namespace

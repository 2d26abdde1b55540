/*
 * Checks the single delay line and the bank of lines that share one position. The counter itself
 * is stored as the sample value, so a read at delay d must return n - d, or zero while the line is
 * not yet that full. The loops run past the capacities so that wrap-around is covered too.
 */
#include "machine/DelayLine.h"
#include "machine/LineBank.h"

#include <gtest/gtest.h>

#include <array>

namespace halyard
{
TEST (DelayLine, CapacityIsThePowerOfTwoNotBelowTheMinimum)
{
    // An exact power of two stays as it is, while 1025 must go up to 2048.
    const std::pair<int, int> cases[] { { 1, 1 }, { 7549, 8192 }, { 9247, 16384 }, { 1024, 1024 }, { 1025, 2048 } };
    for (auto [minimum, capacity] : cases)
    {
        DelayLine line;
        line.prepare (minimum);
        EXPECT_EQ (line.capacity(), capacity) << minimum;
    }
}

TEST (DelayLine, DelayCountsFromTheValueOfTheCurrentTick)
{
    DelayLine line;
    line.prepare (16);
    for (int n = 0; n < 40; ++n)
    {
        // Until the push the newest stored value is n - 1, so delays count from 1 here and from 0
        // after the push.
        EXPECT_EQ (line.readBeforePush (1), n >= 1 ? n - 1 : 0) << "before the push, delay 1 is the previous tick";
        EXPECT_EQ (line.readBeforePush (5), n >= 5 ? n - 5 : 0);
        line.push (static_cast<float> (n));
        EXPECT_EQ (line.read (0), n);
        EXPECT_EQ (line.read (5), n >= 5 ? n - 5 : 0);
        // The longest delay that 16 slots can hold; one more would wrap onto the newest value.
        EXPECT_EQ (line.read (15), n >= 15 ? n - 15 : 0);
    }
}

TEST (DelayLine, FractionalDelayBlendsNeighbours)
{
    DelayLine line;
    line.prepare (8);
    for (float x : { 0.0f, 0.0f, 4.0f, 8.0f })
        line.push (x);
    // Newest first the line holds 8, 4, 0, 0. Delay 0.25 gives 0.75 * 8 + 0.25 * 4 = 7, and 1.5
    // lies halfway between 4 and 0.
    EXPECT_FLOAT_EQ (line.readFractional (0.25), 7.0f);
    EXPECT_FLOAT_EQ (line.readFractional (1.5), 2.0f);
    EXPECT_EQ (line.readFractional (1.0), 4.0f);

    // Before the next push the same values lie one tick closer.
    EXPECT_FLOAT_EQ (line.readFractionalBeforePush (1.25), 7.0f);
    EXPECT_FLOAT_EQ (line.readFractionalBeforePush (2.5), 2.0f);
    EXPECT_EQ (line.readFractionalBeforePush (2.0), 4.0f);
}

TEST (DelayLine, ClearKeepsOrResetsThePosition)
{
    DelayLine line;
    line.prepare (8);
    line.push (1.0f);
    line.push (2.0f);
    line.clear (false);
    EXPECT_EQ (line.read (0), 0.0f);
    line.push (3.0f);
    EXPECT_EQ (line.read (0), 3.0f);
    // The 2 pushed before the clear must not come back behind the new value.
    EXPECT_EQ (line.read (1), 0.0f);
}

constexpr std::array<int, 3> bankLengths { 4096, 3, 500 };

TEST (LineBank, LinesShareThePositionButKeepTheirOwnLengthAndValues)
{
    using Bank = LineBank<bankLengths>;
    EXPECT_EQ (Bank::capacity (0), 4096);
    EXPECT_EQ (Bank::capacity (1), 4);
    EXPECT_EQ (Bank::capacity (2), 512);

    Bank bank;
    bank.prepare();
    for (int n = 0; n < 5000; ++n)
    {
        // Moves the shared position once per tick, before any line is read or written. A read
        // before the write therefore already counts from the new tick, unlike readBeforePush.
        bank.advance();
        EXPECT_EQ (bank.read (1, 3), n >= 3 ? n - 3 : 0) << "before the write, delay 3 is three ticks back";
        // Opposite signs show at once if one line reads or overwrites another's memory.
        bank.write (0, static_cast<float> (-n));
        bank.write (1, static_cast<float> (n));
        EXPECT_EQ (bank.read (0, 0), -n);
        EXPECT_EQ (bank.read (0, 4095), n >= 4095 ? -(n - 4095) : 0);
        EXPECT_EQ (bank.read (1, 0), n);
        EXPECT_EQ (bank.read (1, 3), n >= 3 ? n - 3 : 0);
        EXPECT_EQ (bank.read (2, 511), 0.0f) << "a line nobody writes stays silent";
    }
    // The last value written was -4999, so a delay of 2 + 0.25 ticks gives -4996.75.
    EXPECT_FLOAT_EQ (bank.readFractional (0, { 2, 0.25f }), -(4999.0f - 2.25f));

    bank.clear (false);
    EXPECT_EQ (bank.read (0, 0), 0.0f);
    EXPECT_EQ (bank.read (1, 2), 0.0f);
}
} // namespace halyard

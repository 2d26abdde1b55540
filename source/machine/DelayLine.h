#pragma once

#include <cstdint>
#include <vector>

namespace halyard
{
// A delay in ticks (not negative) as its whole ticks and the fraction of a tick beyond them.
struct SplitDelay
{
    int whole;
    float fraction;
};

inline SplitDelay splitDelay (double delay) noexcept
{
    const int whole = static_cast<int> (delay);
    return { whole, static_cast<float> (delay - whole) };
}

// Linear interpolation between the taps at the two whole delays around `delay`, read through
// readAt (int wholeDelay).
template <typename ReadAt>
float interpolatedTap (SplitDelay delay, ReadAt readAt) noexcept
{
    return (1.0f - delay.fraction) * readAt (delay.whole) + delay.fraction * readAt (delay.whole + 1);
}

// Ring buffer of one value per program tick. Delay d reads x[n - d], x[n] being the value the line
// receives in the current tick: `read` is for use after this tick's push, `readBeforePush` before it.
class DelayLine
{
public:
    // Capacity: the smallest power of two not below minimumLength.
    void prepare (int minimumLength);
    void clear (bool resetPosition) noexcept;

    void push (float x) noexcept
    {
        buffer[writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    float read (int delay) const noexcept { return buffer[(writeIndex - 1 - static_cast<uint32_t> (delay)) & mask]; }

    float readBeforePush (int delay) const noexcept { return buffer[(writeIndex - static_cast<uint32_t> (delay)) & mask]; }

    // Linear interpolation between the two neighbouring whole delays; read after this tick's push.
    float readFractional (double delay) const noexcept
    {
        return interpolatedTap (splitDelay (delay), [this] (int whole) { return read (whole); });
    }

    // The same interpolation for a line read before this tick's push.
    float readFractionalBeforePush (double delay) const noexcept
    {
        return interpolatedTap (splitDelay (delay), [this] (int whole) { return readBeforePush (whole); });
    }

    int capacity() const noexcept { return static_cast<int> (buffer.size()); }

private:
    std::vector<float> buffer;
    uint32_t mask = 0;
    uint32_t writeIndex = 0;
};
} // namespace halyard

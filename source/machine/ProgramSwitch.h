#pragma once

namespace halyard
{
// Changes program without a click: the old program's output fades out over 1200 ticks, then the new
// program starts from silent memories and its input fades in over the next 1200 ticks.
struct ProgramSwitch
{
    enum class State
    {
        idle,
        fadingOut,
        fadingIn
    };

    static constexpr float fadeStep = 1.0f / 1200.0f;

    State state = State::idle;
    float fadeOutGain = 1.0f;
    float fadeInGain = 1.0f;

    void reset() noexcept
    {
        state = State::idle;
        fadeOutGain = fadeInGain = 1.0f;
    }

    // One tick. Returns true in the tick the old program has faded out: the caller then selects the
    // new program and clears the program memories.
    bool advance (bool programChanged) noexcept
    {
        switch (state)
        {
            case State::idle:
                if (! programChanged)
                    return false;
                state = State::fadingOut;
                [[fallthrough]];
            case State::fadingOut:
                fadeOutGain -= fadeStep;
                if (fadeOutGain > 0.0f)
                    return false;
                fadeOutGain = 1.0f;
                fadeInGain = 0.0f;
                state = State::fadingIn;
                return true;
            case State::fadingIn:
                fadeInGain += fadeStep;
                if (fadeInGain >= 1.0f)
                {
                    fadeInGain = 1.0f;
                    state = State::idle;
                }
                return false;
        }
        return false;
    }
};
} // namespace halyard

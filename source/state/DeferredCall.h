#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace halyard
{
// Runs its callable on the message thread, once per trigger however often it was triggered.
class DeferredCall : public juce::AsyncUpdater
{
public:
    std::function<void()> callback;

private:
    void handleAsyncUpdate() override
    {
        if (callback)
            callback();
    }
};
} // namespace halyard

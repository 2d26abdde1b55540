/*
 * Carries one block's parameter automation from host to plug-in with no use of the heap. The host
 * calls clear, asks addParameterData for a parameter's queue and adds points to it; the plug-in
 * then reads the same objects back through the getters. Clearing resets only the number of queues
 * in use, and a queue is emptied when it is next handed out, so a queue pointer must not be kept
 * from one block to the next.
 */
#pragma once

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <array>

namespace rthost
{
// A host's parameter changes for one block, in storage of a fixed size: nothing is allocated
// while the host fills them or the plug-in reads them.
class Vst3ParameterQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    static constexpr int capacity = 8;

    void start (Steinberg::Vst::ParamID id) noexcept
    {
        parameter = id;
        count = 0;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    // The count is constant because the queue lives inside its owner's array: a release by the
    // plug-in must not delete it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return parameter; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return count; }

    // Points come back in the order they were added. Nothing sorts them by offset, so the host has
    // to add them in time order.
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset, Steinberg::Vst::ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return Steinberg::kResultFalse;
        sampleOffset = points[static_cast<size_t> (index)].offset;
        value = points[static_cast<size_t> (index)].value;
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value, Steinberg::int32& index) override
    {
        // With eight points stored, the ninth is refused and index stays as the caller left it.
        if (count == capacity)
            return Steinberg::kResultFalse;
        points[static_cast<size_t> (count)] = { sampleOffset, value };
        index = count++;
        return Steinberg::kResultTrue;
    }

private:
    struct Point
    {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };

    Steinberg::Vst::ParamID parameter = 0;
    std::array<Point, capacity> points {};
    Steinberg::int32 count = 0;
};

class Vst3ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    static constexpr int capacity = 40;

    void clear() noexcept { count = 0; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < count ? &queues[static_cast<size_t> (index)] : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override
    {
        // The out-parameter is also the loop counter, so on a match it already holds the queue's
        // position. If the list is full, it is left at 40 beside the null result.
        for (index = 0; index < count; ++index)
            if (queues[static_cast<size_t> (index)].getParameterId() == id)
                return &queues[static_cast<size_t> (index)];
        if (count == capacity)
            return nullptr;
        // The slot may still hold an earlier block's parameter and points; start drops both before
        // the queue is counted as in use.
        queues[static_cast<size_t> (count)].start (id);
        index = count++;
        return &queues[static_cast<size_t> (index)];
    }

private:
    std::array<Vst3ParameterQueue, capacity> queues;
    Steinberg::int32 count = 0;
};
} // namespace rthost

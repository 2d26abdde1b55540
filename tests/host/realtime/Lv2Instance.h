#pragma once

#include <juce_core/juce_core.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

namespace rthost
{
// The built Velmora.lv2 as an LV2 host runs it, without a framework in between: its library
// opened, one instance made with the features it asks for, its ports connected to the host's own
// buffers, parameter changes sent as patch:Set messages in the control sequence, and its state
// saved and restored through its state interface. The host's own work for a block (writing the
// messages) is done before run().
class Lv2Instance
{
public:
    // The plug-in's LV2 identifier, the bundle, the rate and the largest block it will be given.
    Lv2Instance (const juce::String& uri, const juce::File& bundle, double sampleRate, int maximumBlock);
    ~Lv2Instance();

    bool isValid() const noexcept { return handle != nullptr; }

    // Message thread: the identifier the plug-in reads for a URI.
    LV2_URID map (const char* uri);

    // The state the plug-in stores, and its restore.
    using State = std::map<LV2_URID, std::pair<std::string, LV2_URID>>;
    State save();
    LV2_State_Status restore (const State& state);

    // Audio thread, for the next block: its messages and its power switch, then run().
    void clearMessages() noexcept;
    void sendParameter (LV2_URID parameter, float value, int frame) noexcept;
    void setEnabled (bool on) noexcept { enabled = on ? 1.0f : 0.0f; }
    void run (int numSamples) noexcept;

    float* input (int channel) noexcept { return audio[static_cast<size_t> (channel)].data(); }
    const float* output (int channel) const noexcept { return audio[static_cast<size_t> (2 + channel)].data(); }

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle self, const char* uri);
    void connectPorts();

    std::vector<std::string> uris;
    LV2_URID_Map uridMap { this, &Lv2Instance::mapUri };
    int32_t maximumBlockLength = 0;
    float rate = 0.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &uridMap };
    LV2_Feature boundedFeature { "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength", nullptr };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;

    std::vector<std::vector<float>> audio; // two inputs, two outputs
    std::vector<uint64_t> inputSequence, outputSequence;
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;

    LV2_Atom_Forge forge {};
    LV2_Atom_Forge_Frame sequenceFrame {};
    LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0, atomSequence = 0, atomChunk = 0;
};
} // namespace rthost

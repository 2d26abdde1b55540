/*
 * Loads an LV2 library, makes one instance of it and drives it through raw buffers that stay
 * connected for the instance's whole life. The constructor does the setup in order, and an early
 * return leaves the handle null, which callers must check before anything else. Parameter messages
 * then gather in the input sequence until run() hands them to the plug-in and opens an empty
 * sequence for the next block. State passes through callbacks into a map keyed by this instance's
 * own URI numbers, so a saved state fits the instance that produced it.
 */
#include "Lv2Instance.h"

#include <dlfcn.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/patch/patch.h>


namespace rthost
{
namespace
{
// The framework's LV2 client numbers its ports: the audio inputs and outputs, then these.
enum Port : uint32_t
{
    firstAudioPort = 0,
    controlIn = 4,
    controlOut,
    latencyOut,
    freeWheelingIn,
    enabledIn
};

// Capacity of each control sequence: 65536 bytes, held as 8192 uint64_t elements so that the atoms
// start on the 8-byte boundary they need.
constexpr size_t sequenceBytes = 1 << 16;

juce::File libraryIn (const juce::File& bundle)
{
    // The search is not recursive, so the library must lie directly in the bundle folder.
    const auto found = bundle.findChildFiles (juce::File::findFiles, false, "*.so");
    return found.isEmpty() ? juce::File() : found.getFirst();
}
} // namespace

Lv2Instance::Lv2Instance (const juce::String& uri, const juce::File& bundle, double sampleRate, int maximumBlock)
    : maximumBlockLength (maximumBlock), rate (static_cast<float> (sampleRate))
{
    const auto intType = map (LV2_ATOM__Int);
    options = {
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maximumBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__nominalBlockLength), sizeof (int32_t), intType, &maximumBlockLength },
        { LV2_OPTIONS_INSTANCE, 0, map ("http://lv2plug.in/ns/lv2core#sampleRate"), sizeof (float), map (LV2_ATOM__Float), &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    // The options point at members of this object, as the URID map does, so the instance must stay
    // at its address while the plug-in lives.
    optionsFeature.data = options.data();

    patchSet = map (LV2_PATCH__Set);
    patchProperty = map (LV2_PATCH__property);
    patchValue = map (LV2_PATCH__value);
    atomSequence = map (LV2_ATOM__Sequence);
    atomChunk = map (LV2_ATOM__Chunk);
    lv2_atom_forge_init (&forge, &uridMap);

    // RTLD_NOW resolves the library's functions here, which keeps lazy symbol lookup out of the
    // audio thread's first calls.
    library = dlopen (libraryIn (bundle).getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return;
    const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
    // The loop condition assigns the descriptor, so running past the last plug-in leaves it null
    // and the check below catches an unknown URI.
    for (uint32_t index = 0; entry != nullptr && (descriptor = entry (index)) != nullptr; ++index)
        if (uri == descriptor->URI)
            break;
    if (descriptor == nullptr)
        return;

    const LV2_Feature* features[] { &mapFeature, &boundedFeature, &optionsFeature, nullptr };
    handle = descriptor->instantiate (descriptor, sampleRate, bundle.getFullPathName().toRawUTF8(), features);
    if (handle == nullptr)
        return;

    // The buffers get their final size before the ports are connected, because the plug-in keeps
    // the raw pointers; resizing one later would leave a port dangling.
    audio.assign (4, std::vector<float> (static_cast<size_t> (maximumBlock)));
    inputSequence.assign (sequenceBytes / sizeof (uint64_t), 0);
    outputSequence.assign (sequenceBytes / sizeof (uint64_t), 0);
    connectPorts();
    clearMessages();
    descriptor->activate (handle);
}

Lv2Instance::~Lv2Instance()
{
    if (handle != nullptr)
    {
        descriptor->deactivate (handle);
        descriptor->cleanup (handle);
    }
    // The library stays loaded: the framework inside it keeps objects alive until the program ends.
}

void Lv2Instance::connectPorts()
{
    for (uint32_t port = 0; port < 4; ++port)
        descriptor->connect_port (handle, firstAudioPort + port, audio[port].data());
    descriptor->connect_port (handle, controlIn, inputSequence.data());
    descriptor->connect_port (handle, controlOut, outputSequence.data());
    descriptor->connect_port (handle, latencyOut, &latency);
    descriptor->connect_port (handle, freeWheelingIn, &freeWheeling);
    descriptor->connect_port (handle, enabledIn, &enabled);
}

LV2_URID Lv2Instance::mapUri (LV2_URID_Map_Handle self, const char* uri)
{
    // A number is the URI's position plus one, since 0 means no URI in LV2: LV2_ATOM__Int, mapped
    // first, gets 1. A known URI gets its old number back; a new one may allocate, so URIs are
    // best mapped before audio runs.
    auto& uris = static_cast<Lv2Instance*> (self)->uris;
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID> (i + 1);
    uris.emplace_back (uri);
    return static_cast<LV2_URID> (uris.size());
}

LV2_URID Lv2Instance::map (const char* uri) { return mapUri (this, uri); }

void Lv2Instance::clearMessages() noexcept
{
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inputSequence.data()), sequenceBytes);
    // The sequence frame is never popped: the forge adds each write to the size of every open
    // frame, so the sequence is valid after each complete message. Time unit 0 counts in frames.
    lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);
}

void Lv2Instance::sendParameter (LV2_URID parameter, float value, int frame) noexcept
{
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, frame);
    lv2_atom_forge_object (&forge, &object, 0, patchSet);
    lv2_atom_forge_key (&forge, patchProperty);
    lv2_atom_forge_urid (&forge, parameter);
    lv2_atom_forge_key (&forge, patchValue);
    lv2_atom_forge_float (&forge, value);
    // Closes the object so that the next event follows it instead of being counted in its size.
    lv2_atom_forge_pop (&forge, &object);
}

void Lv2Instance::run (int numSamples) noexcept
{
    // The output sequence offers its whole capacity, as the specification asks of a host.
    auto* out = reinterpret_cast<LV2_Atom*> (outputSequence.data());
    // The plug-in overwrites this header with its own output, so it is set again before each call;
    // the size leaves out the 8-byte header, giving 65528.
    out->type = atomChunk;
    out->size = static_cast<uint32_t> (sequenceBytes - sizeof (LV2_Atom));

    descriptor->run (handle, static_cast<uint32_t> (numSamples));
    // Without this, the next block would deliver the same messages again.
    clearMessages();
}

Lv2Instance::State Lv2Instance::save()
{
    const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    State saved;
    // Copies the bytes, because the plug-in's pointer need not outlast the call; a key stored
    // twice keeps its last value.
    const auto store = [] (LV2_State_Handle target, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) {
        (*static_cast<State*> (target))[key] = { std::string (static_cast<const char*> (value), size), type };
        return LV2_STATE_SUCCESS;
    };
    state->save (handle, store, &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
    return saved;
}

LV2_State_Status Lv2Instance::restore (const State& saved)
{
    const auto* state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    const auto retrieve = [] (LV2_State_Handle source, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
        const auto& values = *static_cast<const State*> (source);
        const auto found = values.find (key);
        if (found == values.end())
            return nullptr;
        *size = found->second.first.size();
        *type = found->second.second;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        // Points into the saved map, which outlives the restore call.
        return found->second.first.data();
    };
    // The cast only satisfies the C signature; the callback reads the state as const.
    return state->restore (handle, retrieve, const_cast<State*> (&saved), 0, nullptr);
}
} // namespace rthost

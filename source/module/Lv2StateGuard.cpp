// The LV2 entry point of Velmora.lv2. It hands the host the framework's plug-in, with one check in
// front of its state restore.
//
// The framework stores the state block as text: the block's size in bytes, a dot, then the block
// in base64. Its reader makes room for the size it reads before it looks at a single character, so
// a damaged session that says "-1." or "2000000000." would take the host down or fill its memory.
// A state string whose size is not a plain number that its own characters could carry is refused
// here, and the plug-in keeps the settings it had.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>
#include <unordered_map>

// The framework's own entry point, renamed where it is compiled (cmake/Plugin.cmake).
extern "C" const LV2_Descriptor* velmora_framework_lv2_descriptor (uint32_t index);

namespace
{
// What the framework reads back, as the host numbers it for one instance.
struct StateKeys
{
    LV2_URID program = 0;
    LV2_URID stateString = 0;
    LV2_URID intType = 0;
    LV2_URID stringType = 0;
};

class Instances
{
public:
    void add (LV2_Handle instance, const StateKeys& keys)
    {
        const std::scoped_lock lock (mutex);
        byInstance[instance] = keys;
    }

    void remove (LV2_Handle instance)
    {
        const std::scoped_lock lock (mutex);
        byInstance.erase (instance);
    }

    StateKeys keysOf (LV2_Handle instance)
    {
        const std::scoped_lock lock (mutex);
        const auto found = byInstance.find (instance);
        return found != byInstance.end() ? found->second : StateKeys {};
    }

private:
    std::mutex mutex;
    std::unordered_map<LV2_Handle, StateKeys> byInstance;
};

Instances instances;

const LV2_Descriptor& framework()
{
    return *velmora_framework_lv2_descriptor (0);
}

const LV2_State_Interface& frameworkState()
{
    return *static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
}

const LV2_URID_Map* uridMapIn (const LV2_Feature* const* features)
{
    for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*> ((*feature)->data);
    return nullptr;
}

StateKeys keysFrom (const LV2_URID_Map& map)
{
    const auto id = [&map] (const char* uri) { return map.map (map.handle, uri); };
    return { id (JucePlugin_LV2URI ":Program"), id (JucePlugin_LV2URI ":StateString"), id (LV2_ATOM__Int), id (LV2_ATOM__String) };
}

bool sizeFitsItsText (const char* value, size_t valueSize)
{
    const std::string_view text (value, ::strnlen (value, valueSize));
    const auto dot = text.find ('.');
    if (dot == std::string_view::npos || dot == 0 || dot > std::numeric_limits<int>::digits10 + 1)
        return false;

    uint64_t size = 0;
    for (const auto digit : text.substr (0, dot))
    {
        if (digit < '0' || digit > '9')
            return false;
        size = size * 10 + static_cast<uint64_t> (digit - '0');
    }
    const auto characters = static_cast<uint64_t> (text.size() - dot - 1);
    return size <= static_cast<uint64_t> (std::numeric_limits<int>::max()) && size * 4 <= characters * 3;
}

bool offersAProgram (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, const StateKeys& keys)
{
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    return retrieve (handle, keys.program, &size, &type, &flags) != nullptr && type == keys.intType && size == sizeof (int32_t);
}

bool offersADamagedStateString (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, const StateKeys& keys)
{
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* value = retrieve (handle, keys.stateString, &size, &type, &flags);
    return value != nullptr && type == keys.stringType && ! sizeFitsItsText (static_cast<const char*> (value), size);
}

LV2_State_Status restore (LV2_Handle instance,
                          LV2_State_Retrieve_Function retrieve,
                          LV2_State_Handle handle,
                          uint32_t flags,
                          const LV2_Feature* const* features)
{
    const auto keys = instances.keysOf (instance);
    if (! offersAProgram (retrieve, handle, keys) && offersADamagedStateString (retrieve, handle, keys))
        return LV2_STATE_ERR_UNKNOWN;
    return frameworkState().restore (instance, retrieve, handle, flags, features);
}

LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    auto* instance = framework().instantiate (descriptor, sampleRate, bundlePath, features);
    if (instance != nullptr)
        instances.add (instance, keysFrom (*uridMapIn (features)));
    return instance;
}

void cleanup (LV2_Handle instance)
{
    instances.remove (instance);
    framework().cleanup (instance);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state { frameworkState().save, restore };
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    return framework().extension_data (uri);
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor = []
    {
        auto guarded = framework();
        guarded.instantiate = instantiate;
        guarded.cleanup = cleanup;
        guarded.extension_data = extensionData;
        return guarded;
    }();
    return &descriptor;
}

// Any state an LV2 host could hand back to the built plug-in binary: a program number or a state
// string of any type and content, through the binary's own state interface. Whatever was
// restored must store, restore and store again to the same text.
//
// The first input byte picks what the host offers; the rest is its content. The state string is
// what the plug-in stores (its state block in base64), so an input of that kind is encoded first
// to reach the state reader with arbitrary bytes.

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string>
#include <vector>

namespace
{
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const auto [where, added] = ids.try_emplace (uri, static_cast<LV2_URID> (ids.size() + 1));
        return where->second;
    }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };

private:
    std::map<std::string, LV2_URID> ids;
};

// What the host answers when the plug-in asks for a property.
struct Offer
{
    LV2_URID key = 0;
    LV2_URID type = 0;
    std::string value;
};

const void* retrieveOffer (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& offer = *static_cast<const Offer*> (handle);
    if (key != offer.key)
        return nullptr;
    *size = offer.value.size();
    *type = offer.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return offer.value.data();
}

LV2_State_Status keepStored (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    auto& stored = *static_cast<Offer*> (handle);
    stored = { key, type, std::string (static_cast<const char*> (value), size) };
    return LV2_STATE_SUCCESS;
}

std::string base64 (const uint8_t* data, size_t size)
{
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < size; i += 3)
    {
        const uint32_t a = data[i], b = i + 1 < size ? data[i + 1] : 0u, c = i + 2 < size ? data[i + 2] : 0u;
        const uint32_t triple = (a << 16) | (b << 8) | c;
        text += digits[(triple >> 18) & 63];
        text += digits[(triple >> 12) & 63];
        text += i + 1 < size ? digits[(triple >> 6) & 63] : '=';
        text += i + 2 < size ? digits[triple & 63] : '=';
    }
    return text;
}

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "%s\n", what);
    std::abort();
}

// One instance of the plug-in binary, made as a host makes it.
class Plugin
{
public:
    Plugin()
    {
        library = dlopen (VELMORA_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            fail (dlerror());
        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr || std::strcmp (descriptor->URI, VELMORA_LV2_URI) != 0)
            fail ("the binary does not describe the plug-in");

        const LV2_Options_Option options[] {
            { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urids.map (LV2_ATOM__Int), &maximumBlock },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature* features[] { &mapFeature, &boundedFeature, &optionsFeature, nullptr };

        instance = descriptor->instantiate (descriptor, 48000.0, "", features);
        state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        if (instance == nullptr || state == nullptr)
            fail ("the plug-in cannot be instantiated with its state interface");
    }

    void restore (const Offer& offer) { state->restore (instance, retrieveOffer, const_cast<Offer*> (&offer), 0, nullptr); }

    Offer store()
    {
        Offer stored;
        if (state->save (instance, keepStored, &stored, 0, nullptr) != LV2_STATE_SUCCESS)
            fail ("the plug-in did not store its state");
        return stored;
    }

    UridMap urids;

private:
    const int32_t maximumBlock = 512;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    const LV2_State_Interface* state = nullptr;
};

Plugin* plugin = nullptr;

Offer offerOf (const uint8_t* data, size_t size)
{
    const auto stateKey = plugin->urids.map (VELMORA_LV2_URI ":StateString");
    const auto programKey = plugin->urids.map (VELMORA_LV2_URI ":Program");
    const auto stringType = plugin->urids.map (LV2_ATOM__String);
    const auto content = size > 0 ? std::string (reinterpret_cast<const char*> (data + 1), size - 1) : std::string();

    switch (size > 0 ? data[0] % 4 : 0)
    {
        case 0: return { programKey, plugin->urids.map (LV2_ATOM__Int), content };
        case 1: return { stateKey, stringType, content };
        case 2: return { stateKey, plugin->urids.map (LV2_ATOM__Chunk), content };
        default: return { stateKey, stringType, base64 (data + 1, size - 1) + '\0' };
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    plugin = new Plugin();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    plugin->restore (offerOf (data, size));

    const auto first = plugin->store();
    plugin->restore (first);
    if (plugin->store().value != first.value)
        fail ("a stored state did not restore to itself");
    return 0;
}

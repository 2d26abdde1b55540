// Reads the built Velmora.vst3 through the bare VST3 interfaces, as a host scanning its
// plug-in folder does, without any help from the framework.

#include "HostedPlugin.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace
{
using namespace Steinberg;

// Opens the plug-in's shared library by path, calls its exported entry points and compares what
// the factory answers with fixed values. The fixture enters the module, takes the factory and asks
// it for its second interface, and the tests then only read from those two pointers. Teardown goes
// the other way, because the released objects have their code inside the library.
const std::string binaryPath = hosttest::vst3Bundle.getChildFile ("Contents/x86_64-linux/Velmora.so").getFullPathName().toStdString();

using ClassId = std::array<unsigned char, 16>;

// Writes each word with its most significant byte first, whatever the machine's own byte order:
// 0xABCDEF01 becomes AB CD EF 01, by shifts of 24, 16, 8 and 0. The last eight bytes are the
// letters without their terminating null.
ClassId classIdentifier (uint32_t firstWord, uint32_t secondWord)
{
    ClassId id {};
    const auto putWord = [&id] (size_t at, uint32_t word) {
        for (size_t i = 0; i < 4; ++i)
            id[at + i] = static_cast<unsigned char> (word >> (24 - 8 * i));
    };
    putWord (0, firstWord);
    putWord (4, secondWord);
    std::memcpy (id.data() + 8, "TrneHlyd", 8);
    return id;
}

// A TUID parameter is really a pointer, so its length has to be given, and == on it would compare
// addresses. The copy can be compared by content.
ClassId bytesOf (const TUID cid)
{
    ClassId id {};
    std::memcpy (id.data(), cid, 16);
    return id;
}

class Vst3Module : public testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NOW makes an unresolved symbol fail here, where dlerror can name it, and not at
        // some later call. RTLD_LOCAL keeps the library's symbols from serving other libraries.
        handle = dlopen (binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        auto moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
        ASSERT_NE (moduleEntry, nullptr);
        ASSERT_NE (getFactory, nullptr);
        ASSERT_NE (dlsym (handle, "ModuleExit"), nullptr);
        ASSERT_TRUE (moduleEntry (handle));

        factory = getFactory();
        ASSERT_NE (factory, nullptr);
        // The query adds a reference of its own, so factory and factory2 are each released once.
        ASSERT_EQ (factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)), kResultOk);
    }

    // GoogleTest also calls this after a fatal failure in SetUp, so any of the pointers may still
    // be null.
    void TearDown() override
    {
        if (factory2 != nullptr)
            factory2->release();
        if (factory != nullptr)
            factory->release();
        if (handle != nullptr)
        {
            if (auto moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                moduleExit();
            dlclose (handle);
        }
    }

    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
    IPluginFactory2* factory2 = nullptr;
};

TEST_F (Vst3Module, FactoryNamesTheVendorWithUnicodeFlag)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "TARNE AUDIO");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16);
}

TEST_F (Vst3Module, RegistersTheProcessorAndTheControllerUnderStableIdentifiers)
{
    // Stops the test before the loop asks for an index the factory lacks.
    ASSERT_EQ (factory->countClasses(), 2);

    struct Expected
    {
        const char* category;
        ClassId id;
    };
    // Order matters: index 0 must be the processor and index 1 the controller. Their identifiers
    // differ only in the second word.
    const std::array<Expected, 2> expected { Expected { "Audio Module Class", classIdentifier (0xABCDEF01, 0x9182FAEB) },
                                             Expected { "Component Controller Class", classIdentifier (0xABCDEF01, 0x1234ABCD) } };

    for (int32 index = 0; index < 2; ++index)
    {
        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &info), kResultOk);
        const auto& want = expected[static_cast<size_t> (index)];

        EXPECT_STREQ (info.category, want.category);
        EXPECT_EQ (bytesOf (info.cid), want.id) << info.category;
        EXPECT_STREQ (info.name, "Velmora");
        EXPECT_STREQ (info.vendor, "TARNE AUDIO");
        EXPECT_STREQ (info.version, "1.0.0");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.12");
        EXPECT_STREQ (info.subCategories, "Fx|Reverb|Delay");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info.classFlags, 0u);
    }
}
} // namespace

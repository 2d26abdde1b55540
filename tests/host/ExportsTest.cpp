// A plug-in lives in its host's process as a guest: its binary shows the host the entry points of
// its format and nothing else, so that no class, picture or type of its own can meet another
// library's of the same name, and binds nothing as unique, which would keep it loaded for good.
// The dynamic symbol table is read from the built binaries (or the packaged ones) themselves.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
struct DynamicSymbol
{
    std::string name;
    unsigned char binding;
    bool defined;
};

template <typename Record>
bool readAt (const std::vector<char>& file, size_t offset, Record& record)
{
    if (offset > file.size() || file.size() - offset < sizeof (Record))
        return false;
    std::memcpy (&record, file.data() + offset, sizeof (Record));
    return true;
}

// Every entry of a 64-bit ELF file's dynamic symbol table but the empty first one; nothing if the
// file is not one or has no such table.
std::vector<DynamicSymbol> dynamicSymbolsOf (const juce::File& binary)
{
    std::ifstream stream (binary.getFullPathName().toStdString(), std::ios::binary | std::ios::ate);
    std::vector<char> file (stream ? static_cast<size_t> (stream.tellg()) : 0);
    stream.seekg (0);
    stream.read (file.data(), static_cast<std::streamsize> (file.size()));

    Elf64_Ehdr header {};
    if (! readAt (file, 0, header) || std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {};

    const auto sectionAt = [&] (size_t index) {
        Elf64_Shdr section {};
        readAt (file, header.e_shoff + index * sizeof (Elf64_Shdr), section);
        return section;
    };

    std::vector<DynamicSymbol> symbols;
    for (size_t index = 0; index < header.e_shnum; ++index)
    {
        const auto table = sectionAt (index);
        if (table.sh_type != SHT_DYNSYM)
            continue;
        const auto names = sectionAt (table.sh_link);
        for (size_t offset = sizeof (Elf64_Sym); offset + sizeof (Elf64_Sym) <= table.sh_size; offset += sizeof (Elf64_Sym))
        {
            Elf64_Sym symbol {};
            if (! readAt (file, table.sh_offset + offset, symbol) || symbol.st_name >= names.sh_size)
                return {};
            symbols.push_back ({ std::string (file.data() + names.sh_offset + symbol.st_name), ELF64_ST_BIND (symbol.st_info), symbol.st_shndx != SHN_UNDEF });
        }
    }
    return symbols;
}

// What another library or the host can bind to: the symbols the binary defines, and does not
// keep to itself.
std::set<std::string> exportedBy (const std::vector<DynamicSymbol>& symbols)
{
    std::set<std::string> exported;
    for (const auto& symbol : symbols)
        if (symbol.defined && symbol.binding != STB_LOCAL)
            exported.insert (symbol.name);
    return exported;
}

struct Binary
{
    const char* format;
    juce::File file;
    // The entry points of the format: a VST3 module's three, and the LV2 plug-in's and its user
    // interface's descriptors (the interface lives in the same library).
    std::set<std::string> entryPoints;
};

std::vector<Binary> binariesUnderTest()
{
    return { { "VST3", hosttest::vst3Bundle.getChildFile ("Contents/x86_64-linux/Velmora.so"), { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
             { "LV2", hosttest::lv2Bundle.getChildFile ("libVelmora.so"), { "lv2_descriptor", "lv2ui_descriptor" } } };
}

TEST (Exports, EachFormatShowsItsEntryPointsAndNothingElse)
{
    for (const auto& binary : binariesUnderTest())
    {
        const auto symbols = dynamicSymbolsOf (binary.file);
        ASSERT_FALSE (symbols.empty()) << binary.format << ": no dynamic symbols read from " << binary.file.getFullPathName();

        const auto exported = exportedBy (symbols);
        std::vector<std::string> extra, missing;
        std::set_difference (exported.begin(), exported.end(), binary.entryPoints.begin(), binary.entryPoints.end(), std::back_inserter (extra));
        std::set_difference (binary.entryPoints.begin(), binary.entryPoints.end(), exported.begin(), exported.end(), std::back_inserter (missing));
        EXPECT_TRUE (missing.empty()) << binary.format << " lacks " << testing::PrintToString (missing);
        EXPECT_TRUE (extra.empty()) << binary.format << " also shows " << extra.size() << ": " << testing::PrintToString (extra);
    }
}

TEST (Exports, NoSymbolIsBoundAsUnique)
{
    for (const auto& binary : binariesUnderTest())
    {
        const auto symbols = dynamicSymbolsOf (binary.file);
        ASSERT_FALSE (symbols.empty()) << binary.format << ": no dynamic symbols read from " << binary.file.getFullPathName();
        for (const auto& symbol : symbols)
            EXPECT_NE (symbol.binding, STB_GNU_UNIQUE) << binary.format << ": " << symbol.name;
    }
}
} // namespace

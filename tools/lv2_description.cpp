// Mends the LV2 plug-in description (dsp.ttl and manifest.ttl) that the framework writes:
//   lv2_description BUNDLE HOMEPAGE VERSION
// - Scale points in the parameter's own units. The framework writes them as normalised values
//   0..1 although each parameter's default, minimum and maximum are in real units, so a host
//   offering the choices would send wrong values. The k-th of n scale points becomes
//   minimum + k * (maximum - minimum) / (n - 1).
// - The plug-in's class: a reverb, where the framework writes a plain plug-in.
// - The maker's addresses: the framework writes empty ones, which resolve to the file itself;
//   the home page becomes HOMEPAGE and the empty mail address goes.
// - The version. LV2 has no major version (the plug-in's address stands for it) and takes a
//   minor version of 0, or any odd number, for a development version that hosts need not offer;
//   the framework writes 0 for VERSION 1.0.0. A release MAJOR.MINOR.PATCH becomes the LV2
//   version 2 * (MINOR + 1) . 2 * PATCH, so 1.0.0 is 2.0, in both files: hosts read it from the
//   manifest to choose between installed copies.
// Each change leaves an already mended file unchanged.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

namespace
{
std::optional<double> numberAfter (const std::string& block, const std::string& key)
{
    const auto at = block.find (key);
    if (at == std::string::npos)
        return std::nullopt;

    try
    {
        return std::stod (block.substr (at + key.size()));
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

std::string formatNumber (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", value);
    return text;
}

size_t countOf (const std::string& text, const std::string& key)
{
    size_t count = 0;
    for (auto at = text.find (key); at != std::string::npos; at = text.find (key, at + key.size()))
        ++count;
    return count;
}

std::string rescaledScalePoints (std::string block)
{
    const std::string valueKey = "rdf:value ";
    const auto minimum = numberAfter (block, "lv2:minimum ");
    const auto maximum = numberAfter (block, "lv2:maximum ");
    const auto count = countOf (block, valueKey);

    if (! minimum || ! maximum || count < 2)
        return block;

    size_t index = 0;
    for (auto at = block.find (valueKey); at != std::string::npos; at = block.find (valueKey, at + 1), ++index)
    {
        const auto start = at + valueKey.size();
        const auto end = block.find_first_of (" ;\n\t", start);
        const auto value = *minimum + static_cast<double> (index) * (*maximum - *minimum) / static_cast<double> (count - 1);
        block.replace (start, end - start, formatNumber (value));
    }

    return block;
}

std::string rescaledDescription (const std::string& text)
{
    std::string result;
    size_t begin = 0;

    while (begin < text.size())
    {
        auto end = text.find ("\n\n", begin);
        end = end == std::string::npos ? text.size() : end + 2;
        result += rescaledScalePoints (text.substr (begin, end - begin));
        begin = end;
    }

    return result;
}

std::string replaced (std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find (from); at != std::string::npos; at = text.find (from, at + to.size()))
        text.replace (at, from.size(), to);
    return text;
}

struct Lv2Version
{
    int minor, micro;
};

std::optional<Lv2Version> lv2VersionOf (const std::string& release)
{
    std::smatch parts;
    if (! std::regex_match (release, parts, std::regex (R"((\d+)\.(\d+)\.(\d+))")))
        return std::nullopt;
    return Lv2Version { 2 * (std::stoi (parts[2]) + 1), 2 * std::stoi (parts[3]) };
}

std::string withoutVersion (const std::string& text)
{
    return std::regex_replace (text, std::regex ("\t(lv2:minorVersion|lv2:microVersion) \\d+ ;\n"), "");
}

// The version goes right after the plug-in's class, in the statement that names the plug-in.
std::string withVersion (const std::string& text, const std::string& classLine, Lv2Version version)
{
    auto result = withoutVersion (text);
    const auto at = result.find (classLine);
    if (at == std::string::npos)
        return result;
    return result.insert (at + classLine.size(), "\tlv2:minorVersion " + std::to_string (version.minor) + " ;\n\tlv2:microVersion "
                                                     + std::to_string (version.micro) + " ;\n");
}

std::string mendedDescription (const std::string& text, const std::string& homepage, Lv2Version version)
{
    auto result = rescaledDescription (text);
    result = replaced (result, "\ta lv2:Plugin ;\n", "\ta lv2:ReverbPlugin ;\n");
    result = replaced (result, "\t\tfoaf:homepage <> ;\n", "\t\tfoaf:homepage <" + homepage + "> ;\n");
    result = replaced (result, "\t\tfoaf:mbox <> ;\n", "");
    return withVersion (result, "\ta lv2:ReverbPlugin ;\n", version);
}

// Hosts find plug-ins by the plain class in the manifest, so it stays there.
std::string mendedManifest (const std::string& text, Lv2Version version)
{
    return withVersion (text, "\ta lv2:Plugin ;\n", version);
}

template <typename Mended>
bool mend (const std::filesystem::path& path, Mended&& mended)
{
    std::ifstream input (path, std::ios::binary);
    if (! input)
    {
        std::cerr << "lv2_description: cannot read " << path << "\n";
        return false;
    }

    std::stringstream text;
    text << input.rdbuf();
    input.close();

    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream output (temporary, std::ios::binary | std::ios::trunc);
        output << mended (text.str());
        if (! output.flush())
        {
            std::cerr << "lv2_description: cannot write " << temporary << "\n";
            std::filesystem::remove (temporary);
            return false;
        }
    }

    std::error_code error;
    std::filesystem::rename (temporary, path, error);
    if (error)
    {
        std::cerr << "lv2_description: cannot replace " << path << ": " << error.message() << "\n";
        std::filesystem::remove (temporary);
        return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const auto version = argc == 4 ? lv2VersionOf (argv[3]) : std::nullopt;
    if (! version)
    {
        std::cerr << "usage: lv2_description BUNDLE HOMEPAGE MAJOR.MINOR.PATCH\n";
        return 2;
    }

    const std::filesystem::path bundle = argv[1];
    const std::string homepage = argv[2];
    const auto mended = mend (bundle / "dsp.ttl", [&] (const std::string& text) { return mendedDescription (text, homepage, *version); })
                        && mend (bundle / "manifest.ttl", [&] (const std::string& text) { return mendedManifest (text, *version); });
    return mended ? 0 : 1;
}

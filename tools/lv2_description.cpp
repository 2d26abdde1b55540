// Mends the LV2 plug-in description (dsp.ttl) that the framework writes:
//   lv2_description PATH/dsp.ttl HOMEPAGE
// - Scale points in the parameter's own units. The framework writes them as normalised values
//   0..1 although each parameter's default, minimum and maximum are in real units, so a host
//   offering the choices would send wrong values. The k-th of n scale points becomes
//   minimum + k * (maximum - minimum) / (n - 1).
// - The plug-in's class: a reverb, where the framework writes a plain plug-in.
// - The maker's addresses: the framework writes empty ones, which resolve to the file itself;
//   the home page becomes HOMEPAGE and the empty mail address goes.
// Each change leaves an already mended file unchanged.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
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

std::string mendedDescription (const std::string& text, const std::string& homepage)
{
    auto result = rescaledDescription (text);
    result = replaced (result, "\ta lv2:Plugin ;\n", "\ta lv2:ReverbPlugin ;\n");
    result = replaced (result, "\t\tfoaf:homepage <> ;\n", "\t\tfoaf:homepage <" + homepage + "> ;\n");
    return replaced (result, "\t\tfoaf:mbox <> ;\n", "");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: lv2_description PATH/dsp.ttl HOMEPAGE\n";
        return 2;
    }

    const std::filesystem::path path = argv[1];
    std::ifstream input (path, std::ios::binary);
    if (! input)
    {
        std::cerr << "lv2_description: cannot read " << path << "\n";
        return 1;
    }

    std::stringstream text;
    text << input.rdbuf();
    input.close();

    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream output (temporary, std::ios::binary | std::ios::trunc);
        output << mendedDescription (text.str(), argv[2]);
        if (! output.flush())
        {
            std::cerr << "lv2_description: cannot write " << temporary << "\n";
            std::filesystem::remove (temporary);
            return 1;
        }
    }

    std::error_code error;
    std::filesystem::rename (temporary, path, error);
    if (error)
    {
        std::cerr << "lv2_description: cannot replace " << path << ": " << error.message() << "\n";
        std::filesystem::remove (temporary);
        return 1;
    }

    return 0;
}

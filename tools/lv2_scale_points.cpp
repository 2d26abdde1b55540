// Rewrites the scale points of an LV2 plug-in description (dsp.ttl) in the parameter's own
// units. The framework writes them as normalised values 0..1 although each parameter's
// default, minimum and maximum are in real units, so a host offering the choices would send
// wrong values. The k-th of n scale points becomes minimum + k * (maximum - minimum) / (n - 1),
// which leaves an already corrected file unchanged.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace
{
// Reads the number that follows the first occurrence of the key. stod stops at the first character
// that cannot belong to a number, so the rest of the block does no harm. A missing key, or text
// that is no number or out of range, gives nullopt.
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

// Nine significant digits at most, without trailing zeros: 20.0 becomes "20". The longest result
// fits well within the buffer.
std::string formatNumber (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", value);
    return text;
}

// The key must not be empty, or the search would never advance.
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

    // Blocks without a range are passed through untouched. Fewer than two points are too, since
    // one point would make the divisor below zero.
    if (! minimum || ! maximum || count < 2)
        return block;

    size_t index = 0;
    for (auto at = block.find (valueKey); at != std::string::npos; at = block.find (valueKey, at + 1), ++index)
    {
        const auto start = at + valueKey.size();
        const auto end = block.find_first_of (" ;\n\t", start);
        // The value comes from the point's position, not from the number already there, so the
        // points must be listed in ascending order. With minimum 20, maximum 80 and 4 points,
        // index 2 gives 20 + 2 * 60 / 3 = 60.
        const auto value = *minimum + static_cast<double> (index) * (*maximum - *minimum) / static_cast<double> (count - 1);
        block.replace (start, end - start, formatNumber (value));
    }

    return block;
}

// Splits the text at blank lines and rescales each block by its own minimum and maximum. The
// separator stays with the block before it, so joining the blocks restores everything else
// exactly.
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
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: lv2_scale_points PATH/dsp.ttl\n";
        return 2;
    }

    const std::filesystem::path path = argv[1];
    std::ifstream input (path, std::ios::binary);
    if (! input)
    {
        std::cerr << "lv2_scale_points: cannot read " << path << "\n";
        return 1;
    }

    std::stringstream text;
    text << input.rdbuf();
    // Closed before the rename below, as Windows may refuse to replace a file that is still open.
    input.close();

    // The temporary file lies beside the target, so the rename stays within one file system and
    // the old description remains until the new one is fully written.
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream output (temporary, std::ios::binary | std::ios::trunc);
        output << rescaledDescription (text.str());
        // Flushing here brings out write errors, such as a full disk, that buffering would hide
        // until after the rename.
        if (! output.flush())
        {
            std::cerr << "lv2_scale_points: cannot write " << temporary << "\n";
            std::filesystem::remove (temporary);
            return 1;
        }
    }

    std::error_code error;
    std::filesystem::rename (temporary, path, error);
    if (error)
    {
        std::cerr << "lv2_scale_points: cannot replace " << path << ": " << error.message() << "\n";
        std::filesystem::remove (temporary);
        return 1;
    }

    return 0;
}

/*
 * Reduces a picture to palette indices and writes these as a PNG, chunk by chunk. indexed() counts
 * the distinct colours and hands the pixels to exactly() or, beyond 256 colours, to byMedianCut();
 * both return the same pair of palette and indices. Median cut works on one list of occupied
 * colour cells, which the boxes divide among themselves as index ranges. The whole PNG is put
 * together in memory before the file is touched.
 */
#include "PalettePng.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace manual
{
namespace
{
    // A palette index is stored in one byte, so this cannot grow without changing Indexed and the
    // bit depth in the header.
    constexpr size_t maximumColours = 256;

    struct Rgb
    {
        uint8_t r, g, b;
    };

    // Gives 0xRRGGBB and drops the alpha, so pixels that differ just in transparency count as one
    // colour.
    uint32_t packed (juce::Colour c) { return (uint32_t (c.getRed()) << 16) | (uint32_t (c.getGreen()) << 8) | c.getBlue(); }

    // A cell of the colour cube with 32 levels per channel, and the pixels that fell into it.
    struct Cell
    {
        std::array<int, 3> level {}; // per channel, 0 to 31
        uint64_t count = 0;
        // Sums of the full 8-bit values, so that averages are finer than the 32 levels of the
        // cube.
        std::array<uint64_t, 3> sum {};
    };

    // Keeps the upper five bits of each channel, red highest. For 0xff8040 the levels are 31, 16
    // and 8, which gives 31 * 1024 + 16 * 32 + 8 = 32264.
    size_t cellIndex (uint32_t rgb) { return ((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31); }

    struct Box
    {
        // A half-open range in the shared list of cells; the boxes never overlap and together
        // cover the list.
        size_t begin, end; // cells
        uint64_t pixels = 0;
        size_t longestChannel = 0;
        int extent = 0;
    };

    // Counts the pixels of the range and finds its widest channel. On a tie the earlier channel
    // stays, red before green before blue. A single cell has an extent of 0, which marks a box
    // that cannot be split.
    Box measured (std::vector<Cell>& cells, size_t begin, size_t end)
    {
        Box box { begin, end };
        std::array<int, 3> low { 31, 31, 31 }, high { 0, 0, 0 };
        for (auto i = begin; i < end; ++i)
        {
            box.pixels += cells[i].count;
            for (size_t c = 0; c < 3; ++c)
            {
                low[c] = std::min (low[c], cells[i].level[c]);
                high[c] = std::max (high[c], cells[i].level[c]);
            }
        }
        for (size_t c = 0; c < 3; ++c)
            if (high[c] - low[c] > box.extent)
            {
                box.extent = high[c] - low[c];
                box.longestChannel = c;
            }
        return box;
    }

    // Splits the box along its longest side where half of its pixels lie on each side.
    std::pair<Box, Box> split (std::vector<Cell>& cells, const Box& box)
    {
        const auto channel = box.longestChannel;
        // Sorts just this box's own range, so the ranges of the other boxes still hold the same
        // cells.
        std::sort (cells.begin() + long (box.begin), cells.begin() + long (box.end),
                   [channel] (const Cell& a, const Cell& b) { return a.level[channel] < b.level[channel]; });
        uint64_t seen = 0;
        auto middle = box.begin + 1;
        // Stops before the last cell, so neither half is ever empty; the box must hold at least
        // two cells, which an extent above 0 ensures. With counts of 10, 50, 20 and 20, the sum
        // reaches 60 of 100 after the second cell, and the halves get 60 and 40 pixels.
        for (auto i = box.begin; i + 1 < box.end; ++i)
        {
            seen += cells[i].count;
            middle = i + 1;
            if (seen * 2 >= box.pixels)
                break;
        }
        return { measured (cells, box.begin, middle), measured (cells, middle, box.end) };
    }

    Rgb averageOf (const std::vector<Cell>& cells, const Box& box)
    {
        std::array<uint64_t, 3> sum {};
        for (auto i = box.begin; i < box.end; ++i)
            for (size_t c = 0; c < 3; ++c)
                sum[c] += cells[i].sum[c];
        // Adding half the divisor rounds to nearest: a sum of 7 over 2 pixels gives 4. The divisor
        // is not zero, since boxes hold at least one cell and empty cells were left out.
        const auto channel = [&] (size_t c) { return uint8_t ((sum[c] + box.pixels / 2) / box.pixels); };
        return { channel (0), channel (1), channel (2) };
    }

    struct Indexed
    {
        std::vector<Rgb> palette;
        std::vector<uint8_t> pixels; // one palette index per pixel, row by row
    };

    Indexed exactly (const std::vector<uint32_t>& pixels, const std::map<uint32_t, uint8_t>& colours)
    {
        Indexed result;
        // The map runs in ascending order of colour, the same order in which indexed() numbered
        // the entries, so each colour lands at its own index in the palette.
        for (const auto& [rgb, index] : colours)
            result.palette.push_back ({ uint8_t (rgb >> 16), uint8_t (rgb >> 8), uint8_t (rgb) });
        for (auto rgb : pixels)
            result.pixels.push_back (colours.at (rgb));
        return result;
    }

    Indexed byMedianCut (const std::vector<uint32_t>& pixels)
    {
        std::vector<Cell> cube (32 * 32 * 32);
        // The inverse of cellIndex; both must keep the same order of channels and bits.
        for (size_t i = 0; i < cube.size(); ++i)
            cube[i].level = { int (i >> 10), int ((i >> 5) & 31), int (i & 31) };
        for (auto rgb : pixels)
        {
            auto& cell = cube[cellIndex (rgb)];
            ++cell.count;
            cell.sum[0] += (rgb >> 16) & 255;
            cell.sum[1] += (rgb >> 8) & 255;
            cell.sum[2] += rgb & 255;
        }
        std::vector<Cell> cells;
        std::copy_if (cube.begin(), cube.end(), std::back_inserter (cells), [] (const Cell& c) { return c.count > 0; });

        std::vector<Box> boxes { measured (cells, 0, cells.size()) };
        while (boxes.size() < maximumColours)
        {
            // Weighs pixels by spread, so a box of 300 pixels and extent 10 goes before one of
            // 1000 pixels and extent 2.
            const auto widest = std::max_element (boxes.begin(), boxes.end(), [] (const Box& a, const Box& b)
                                                  { return a.pixels * uint64_t (a.extent) < b.pixels * uint64_t (b.extent); });
            // The largest product is 0 when each box is down to one cell. This can happen before
            // 256 boxes, as many close colours may share a few cells.
            if (widest->extent == 0)
                break;
            const auto [first, second] = split (cells, *widest);
            *widest = first;
            boxes.push_back (second);
        }

        Indexed result;
        std::vector<uint8_t> cellColour (cube.size());
        for (const auto& box : boxes)
        {
            // Sorting has moved the cells, so the place in the cube is worked out again from the
            // levels. There are at most 256 boxes, so the index fits a byte.
            for (auto i = box.begin; i < box.end; ++i)
                cellColour[size_t ((cells[i].level[0] << 10) | (cells[i].level[1] << 5) | cells[i].level[2])] = uint8_t (result.palette.size());
            result.palette.push_back (averageOf (cells, box));
        }
        for (auto rgb : pixels)
            result.pixels.push_back (cellColour[cellIndex (rgb)]);
        return result;
    }

    Indexed indexed (const juce::Image& picture)
    {
        std::vector<uint32_t> pixels;
        pixels.reserve (size_t (picture.getWidth() * picture.getHeight()));
        std::map<uint32_t, uint8_t> colours;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                pixels.push_back (packed (picture.getPixelAt (x, y)));
                // Stops collecting at 257 colours, enough to know that the palette is too small,
                // so a rich picture does not fill the map. The zeros are placeholders until the
                // numbering below.
                if (colours.size() <= maximumColours)
                    colours.emplace (pixels.back(), 0);
            }
        if (colours.size() > maximumColours)
            return byMedianCut (pixels);
        uint8_t next = 0;
        // With a full 256 colours the last one gets 255; the counter then wraps to 0 but is not
        // used again.
        for (auto& entry : colours)
            entry.second = next++;
        return exactly (pixels, colours);
    }

    uint32_t crc32 (const juce::MemoryBlock& bytes)
    {
        // The table is built once, on the first call, with one entry for each value of a byte, so
        // that the loop below takes a byte at a time instead of a bit.
        static const auto table = []
        {
            std::array<uint32_t, 256> t {};
            for (uint32_t n = 0; n < 256; ++n)
            {
                auto c = n;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
                t[n] = c;
            }
            return t;
        }();
        uint32_t c = 0xffffffffu;
        for (size_t i = 0; i < bytes.getSize(); ++i)
            c = table[(c ^ uint8_t (bytes[i])) & 255] ^ (c >> 8);
        return c ^ 0xffffffffu;
    }

    // The length counts the data alone, while the checksum covers the type and the data, hence the
    // joined block. The type must have four characters.
    void writeChunk (juce::OutputStream& out, const char* type, const juce::MemoryBlock& data)
    {
        juce::MemoryBlock typed (type, 4);
        typed.append (data.getData(), data.getSize());
        out.writeIntBigEndian (int (data.getSize()));
        out.write (typed.getData(), typed.getSize());
        out.writeIntBigEndian (int (crc32 (typed)));
    }

    juce::MemoryBlock header (int width, int height)
    {
        juce::MemoryOutputStream out;
        out.writeIntBigEndian (width);
        out.writeIntBigEndian (height);
        const uint8_t depthAndKind[] { 8, 3, 0, 0, 0 }; // 8 bits, palette; deflate, no filter choice, no interlace
        out.write (depthAndKind, sizeof (depthAndKind));
        return out.getMemoryBlock();
    }

    juce::MemoryBlock paletteChunk (const std::vector<Rgb>& palette)
    {
        juce::MemoryBlock data;
        // Rgb is three single bytes in the order red, green, blue without padding, so it can be
        // copied as it lies in memory.
        for (const auto& colour : palette)
            data.append (&colour, 3);
        return data;
    }

    juce::MemoryBlock compressedRows (const std::vector<uint8_t>& pixels, int width, int height)
    {
        juce::MemoryOutputStream compressed;
        {
            // The inner block ends the compressor, which flushes its last bytes, before the result
            // is read. Its default format is zlib, the one PNG asks for.
            juce::GZIPCompressorOutputStream zlib (compressed, 9);
            for (int y = 0; y < height; ++y)
            {
                zlib.writeByte (0); // no row filter: the best choice for palette pictures
                zlib.write (pixels.data() + size_t (y) * size_t (width), size_t (width));
            }
        }
        return compressed.getMemoryBlock();
    }
} // namespace

bool writePalettePng (const juce::Image& picture, const juce::File& file)
{
    const auto pixels = indexed (picture);
    juce::MemoryOutputStream png;
    const uint8_t signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    png.write (signature, sizeof (signature));
    // PNG fixes this order: the header first, the palette before the pixel data, and an empty end
    // chunk last.
    writeChunk (png, "IHDR", header (picture.getWidth(), picture.getHeight()));
    writeChunk (png, "PLTE", paletteChunk (pixels.palette));
    writeChunk (png, "IDAT", compressedRows (pixels.pixels, picture.getWidth(), picture.getHeight()));
    writeChunk (png, "IEND", {});
    return file.replaceWithData (png.getData(), png.getDataSize());
}
} // namespace manual

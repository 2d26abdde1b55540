/*
 * Turns untrusted bytes into an XML tree, or into nullptr when any check fails. Both entry points
 * first check the raw bytes, then decode them to a string, and hand that to parse, which looks for
 * processing instructions before the framework's parser sees the text. The order matters: the
 * UTF-8 check must come before decoding, since it works on bytes and not on characters.
 */
#include "state/XmlInput.h"

namespace halyard
{
namespace
{
    constexpr juce::uint32 binaryMagic = 0x21324356;

    bool isUtf16 (const juce::MemoryBlock& bytes)
    {
        return bytes.getSize() >= 2
               && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes.getData())
                   || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes.getData()));
    }

    // Well-formed UTF-8 up to the first zero byte: no overlong forms, surrogates or values
    // beyond U+10FFFF, and no sequence cut short.
    bool isWellFormedUtf8 (const void* data, size_t size)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        for (size_t i = 0; i < size && bytes[i] != 0;)
        {
            const auto lead = bytes[i];
            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            // Three continuation bytes are assumed until the lead byte says otherwise. Leads from
            // 0x80 to 0xc1 fail in the last branch, being below 0xf0: they are stray continuation
            // bytes or could only start overlong two-byte forms.
            size_t extra = 3;
            juce::uint8 low = 0x80, high = 0xbf;
            if (lead >= 0xc2 && lead <= 0xdf)
                extra = 1;
            else if (lead >= 0xe0 && lead <= 0xef)
                extra = 2;
            else if (lead < 0xf0 || lead > 0xf4)
                return false;

            // Only the second byte's range depends on the lead. After 0xe0 it starts at 0xa0 and
            // after 0xf0 at 0x90, which shuts out overlong forms; after 0xed it ends at 0x9f, just
            // before the surrogates, and after 0xf4 at 0x8f, which ends at U+10FFFF.
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
            else if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;

            // The last byte needed is at i + extra, so a three-byte sequence at 0 passes with size
            // 3 and fails with size 2. This test comes first, so the reads after it stay inside
            // the data.
            if (i + extra >= size || bytes[i + 1] < low || bytes[i + 1] > high)
                return false;
            for (size_t k = 2; k <= extra; ++k)
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;
            i += extra + 1;
        }
        return true;
    }

    // "<?" may only open the XML declaration at the start.
    bool hasNoProcessingInstructions (const juce::String& text)
    {
        auto rest = text.trimStart();
        if (rest.startsWith ("<?"))
        {
            const auto declarationEnd = rest.indexOf ("?>");
            if (declarationEnd < 0)
                return false;
            rest = rest.substring (declarationEnd + 2);
        }
        // A plain text search, so "<?" inside a comment or a CDATA section is refused too.
        return ! rest.contains ("<?");
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        return hasNoProcessingInstructions (text) ? juce::parseXML (text) : nullptr;
    }
} // namespace

std::unique_ptr<juce::XmlElement> xmlFromBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryMagic)
        return nullptr;

    // The framework's reader takes the declared length or what is there, whichever is less.
    const auto declared = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    const auto* text = static_cast<const char*> (data) + 8;
    // A declared length beyond the int range has turned negative in the cast, so the smaller value
    // is negative and the block is refused.
    const auto textSize = std::min (sizeInBytes - 8, declared);
    if (textSize <= 0 || ! isWellFormedUtf8 (text, static_cast<size_t> (textSize)))
        return nullptr;

    return parse (juce::String::fromUTF8 (text, textSize));
}

std::unique_ptr<juce::XmlElement> xmlFromFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes) || bytes.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return nullptr;

    if (! isUtf16 (bytes) && ! isWellFormedUtf8 (bytes.getData(), bytes.getSize()))
        return nullptr;

    return parse (juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize())));
}
} // namespace halyard

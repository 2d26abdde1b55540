#pragma once

#include <juce_core/juce_core.h>

namespace halyard
{
// XML that comes from outside goes to the framework's parser only when that parser can take it:
// it reads past the end of its text at a broken multi-byte UTF-8 sequence, keeps overlong
// sequences in names that it then cannot read back, and loops for ever on a processing
// instruction inside an element. Our own blocks and files never hold any of these.

// The framework's XML-in-binary block: magic, declared length, text; otherwise nothing.
std::unique_ptr<juce::XmlElement> xmlFromBinary (const void* data, int sizeInBytes);

// The document of a file in UTF-8 (with or without byte-order mark) or in UTF-16 with byte-order
// mark; otherwise nothing. Entities that name other files are not loaded.
std::unique_ptr<juce::XmlElement> xmlFromFile (const juce::File& file);
} // namespace halyard

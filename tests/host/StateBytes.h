#pragma once

// Building and reading the component state of the VST3 layer byte by byte, for
// tests that hand the module damaged or unusual states: a 16-byte "VstW"
// header, a 160-byte bank record, the plug-in's own block, then JUCE's private
// data (a zero int64, a ValueTree, its size as an int64, "JUCEPrivateData").

#include "HostedPlugin.h"
#include <cstring>
#include <initializer_list>
#include <vector>

namespace statebytes
{
    inline constexpr const char* privateDataTag = "JUCEPrivateData";
    inline constexpr size_t tagSize = 15, headerSize = 16;

    inline juce::MemoryBlock concat (std::initializer_list<juce::MemoryBlock> parts)
    {
        juce::MemoryBlock result;
        for (auto& part : parts)
            result.append (part.getData(), part.getSize());
        return result;
    }

    inline juce::MemoryBlock slice (const juce::MemoryBlock& block, size_t start, size_t length)
    {
        return { static_cast<const char*> (block.getData()) + start, length };
    }

    inline juce::MemoryBlock littleEndian32 (juce::uint32 value)
    {
        const auto le = juce::ByteOrder::swapIfBigEndian (value);
        return { &le, 4 };
    }

    inline juce::MemoryBlock littleEndian64 (juce::uint64 value)
    {
        const auto le = juce::ByteOrder::swapIfBigEndian (value);
        return { &le, 8 };
    }

    inline juce::MemoryBlock text (const char* s)
    {
        return { s, std::strlen (s) };
    }

    inline void putBigEndian32 (juce::MemoryBlock& block, size_t offset, juce::uint32 value)
    {
        const auto be = juce::ByteOrder::swapIfLittleEndian (value);
        block.copyFrom (&be, (int) offset, 4);
    }

    /** Where JUCE's private data (its ValueTree) starts and how long it is; {0, 0} when absent. */
    inline std::pair<size_t, size_t> privateDataRange (const juce::MemoryBlock& component)
    {
        const auto size = component.getSize();
        if (size < tagSize + 16
            || std::memcmp (static_cast<const char*> (component.getData()) + size - tagSize, privateDataTag, tagSize) != 0)
            return { 0, 0 };

        juce::uint64 length = 0;
        std::memcpy (&length, static_cast<const char*> (component.getData()) + size - tagSize - 8, 8);
        length = juce::ByteOrder::swapIfBigEndian (length);
        if (length > size - tagSize - 16)
            return { 0, 0 };
        return { (size_t) (size - tagSize - 8 - length), (size_t) length };
    }

    /** The component with its private data replaced (sizes kept consistent). */
    inline juce::MemoryBlock withPrivateData (const juce::MemoryBlock& component, const juce::MemoryBlock& privateData)
    {
        const auto [start, length] = privateDataRange (component);
        jassert (start > 0);
        return concat ({ slice (component, 0, start), privateData, littleEndian64 (privateData.getSize()),
                         text (privateDataTag) });
    }

    /** The component with a "VstW" header `extra` bytes longer than its 16, so that
        the bank record after it starts at an odd offset when extra is odd. */
    inline juce::MemoryBlock withLongerHeader (const juce::MemoryBlock& component, int extra)
    {
        juce::MemoryBlock padding ((size_t) extra, true);
        auto result = concat ({ slice (component, 0, headerSize), padding,
                                slice (component, headerSize, component.getSize() - headerSize) });
        putBigEndian32 (result, 4, (juce::uint32) (8 + extra));
        return result;
    }

    /** A ".vstpreset" file as some hosts hand it over whole: "VST3", version 1, a
        32-character class ID, the chunk list's offset; then the data; then the
        list ("List", entry count, entries of ID, offset and size). */
    struct PresetEntry { const char* id; juce::int64 offset, size; };

    inline juce::MemoryBlock presetFile (const juce::MemoryBlock& data, const std::vector<PresetEntry>& entries,
                                         juce::int64 listOffset = -1)
    {
        constexpr size_t fileHeaderSize = 48;
        if (listOffset < 0)
            listOffset = (juce::int64) (fileHeaderSize + data.getSize());

        auto result = concat ({ text ("VST3"), littleEndian32 (1), text ("0123456789ABCDEF0123456789ABCDEF"),
                                littleEndian64 ((juce::uint64) listOffset), data,
                                text ("List"), littleEndian32 ((juce::uint32) entries.size()) });
        for (auto& e : entries)
        {
            result.append (e.id, 4);
            const auto offset = littleEndian64 ((juce::uint64) e.offset), size = littleEndian64 ((juce::uint64) e.size);
            result.append (offset.getData(), 8);
            result.append (size.getData(), 8);
        }
        return result;
    }

    inline constexpr size_t bankStart = 16, blockStart = 176;

    /** The plug-in's own XML in a component state; nullptr when it cannot be read. */
    inline std::unique_ptr<juce::XmlElement> pluginXml (const juce::MemoryBlock& component)
    {
        if (component.getSize() < blockStart + 9)
            return nullptr;
        const auto* bytes = static_cast<const char*> (component.getData());
        const auto length = juce::ByteOrder::littleEndianInt (bytes + blockStart + 4);
        if (length > component.getSize() - blockStart - 8)
            return nullptr;
        return juce::parseXML (juce::String::fromUTF8 (bytes + blockStart + 8, (int) length));
    }

    /** The "uiHeight" of the plug-in's own block, -1 when the block cannot be read. */
    inline int uiHeightIn (const juce::MemoryBlock& component)
    {
        const auto xml = pluginXml (component);
        return xml == nullptr ? -1 : xml->getIntAttribute ("uiHeight", -1);
    }

    /** The component with the plug-in's own block made from this XML; the header, the
        bank's sizes and JUCE's private data follow. */
    inline juce::MemoryBlock withPluginXml (const juce::MemoryBlock& component, const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);

        const auto privateStart = privateDataRange (component).first;
        const auto tailStart = privateStart > 0 ? privateStart - 8 : component.getSize();
        const auto tail = slice (component, tailStart, component.getSize() - tailStart);

        auto result = concat ({ slice (component, 0, blockStart), block, tail });
        const auto chunkSize = (juce::uint32) (block.getSize() + tail.getSize());
        putBigEndian32 (result, bankStart + 4, 160 - 8 + chunkSize);
        putBigEndian32 (result, bankStart + 156, chunkSize);
        return result;
    }

    /** Hands component bytes to the instance as a host restoring a project does. */
    inline void restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component)
    {
        const auto hostState = hosted::hostStateWithComponent (instance, component);
        instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }
}

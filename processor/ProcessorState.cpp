#include "PluginProcessor.h"
#include "RestoredEditorSize.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    const char* const stateTag = "MARROWTIDEVERSION";
    const char* const heightAttribute = "uiHeight";

    /** The framework's parser recurses once per level of nesting, and a text
        cannot nest deeper than it has tags. Up to this many it is parsed whole. */
    constexpr std::ptrdiff_t maxFullyParsedTags = 256;

    /** Strict UTF-8: no stray continuation byte, no overlong form, no surrogate,
        nothing above U+10FFFF, no sequence cut off by the end of the text. */
    bool isValidUtf8 (const unsigned char* p, const unsigned char* end) noexcept
    {
        while (p < end)
        {
            const unsigned c = *p++;

            if (c < 0x80)
                continue;

            int extra = 0;
            unsigned min = 0, code = 0;

            if ((c & 0xe0) == 0xc0)      { extra = 1; min = 0x80;    code = c & 0x1f; }
            else if ((c & 0xf0) == 0xe0) { extra = 2; min = 0x800;   code = c & 0x0f; }
            else if ((c & 0xf8) == 0xf0) { extra = 3; min = 0x10000; code = c & 0x07; }
            else                         return false;

            if (end - p < extra)
                return false;

            for (int i = 0; i < extra; ++i)
            {
                if ((p[i] & 0xc0) != 0x80)
                    return false;
                code = (code << 6) | (p[i] & 0x3fu);
            }

            if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
                return false;

            p += extra;
        }

        return true;
    }

    /** A "<!" markup declaration of the given kind, in any letter case. */
    bool declares (const char* text, int length, const char* keyword) noexcept
    {
        const int keywordLength = (int) std::strlen (keyword);

        for (int i = 0; i + 2 + keywordLength <= length; ++i)
        {
            if (text[i] != '<' || text[i + 1] != '!')
                continue;

            int k = 0;
            while (k < keywordLength
                   && juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (unsigned char) text[i + 2 + k])
                          == (juce::juce_wchar) keyword[k])
                ++k;

            if (k == keywordLength)
                return true;
        }

        return false;
    }

    /** Our own states never hold a document type or an entity, and always
        valid UTF-8; the framework's parser expands entities recursively and
        reads past the end of a broken multi-byte sequence, so such a text must
        not reach it. */
    bool isAcceptableStateText (const char* text, int length) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (text);
        return isValidUtf8 (bytes, bytes + length)
            && ! declares (text, length, "DOCTYPE")
            && ! declares (text, length, "ENTITY");
    }

    /** The XML element of a state block ("VC2!", little-endian text length,
        UTF-8 text), or nothing. Stricter than the framework's reader: a block
        shorter than its length field says is refused (the framework's lenient
        parser would accept a cut-off element and restore half a state). A text
        with few tags is parsed whole, so unbalanced XML is refused as the
        framework refuses it; one with very many tags, which only a damaged or
        hostile block holds, is read as its outer element alone, since ours has
        no children and deeply nested ones would recurse the stack away. */
    std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
    {
        constexpr uint32_t magic = 0x21324356;  // "VC2!" read little-endian

        if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > MarrowtideAudioProcessor::largestState
             || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (length <= 0 || length > sizeInBytes - 8)
            return {};

        const auto* text = static_cast<const char*> (data) + 8;

        if (! isAcceptableStateText (text, length))
            return {};

        const bool manyTags = std::count (text, text + length, '<') > maxFullyParsedTags;

        juce::XmlDocument document (juce::String::fromUTF8 (text, length));
        return document.getDocumentElement (manyTags);
    }
}

// Runs on whichever thread changes the parameter, the audio thread included when
// a host delivers automation inside its process call: it allocates nothing and
// looks nothing up by ID, and leaves the wheel itself to the audio thread.
void MarrowtideAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    for (int w = 0; w < 2; ++w)
    {
        const auto& ids = wheelParameters[w];

        if (parameterID != ids.range->paramID)
            continue;

        const double p = (double) ids.wheelValue->load();
        const double newRange = rangeSemitonesFor ((double) newValue);
        const double oldRange = requestedRange[w];
        // A wheel that has never had a range keeps its parameter as it is.
        const double ratio = oldRange > 0.0 ? oldRange / newRange : 1.0;

        requestedRange[w] = newRange;
        wheelRequests[w].requestRange (newRange);

        const float rescaled = juce::jlimit (0.0f, 1.0f, (float) ((p - 0.5) * ratio + 0.5));
        setPlainNotifyingHost (*ids.wheel, rescaled);
        return;
    }

    if (parameterID == toggleSizeParameter->paramID)
    {
        sizeDivisor = newValue == 0.0f ? 2.0f : 1.0f;
        sizeChanged = true;
    }
}

void MarrowtideAudioProcessor::setPlainNotifyingHost (juce::RangedAudioParameter& parameter, float plainValue)
{
    const float normalised = parameter.getNormalisableRange().convertTo0to1 (plainValue);
    parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

void MarrowtideAudioProcessor::setParameterValue (const juce::String& parameterID, float plainValue)
{
    if (auto* parameter = parameters.getParameter (parameterID))
        setPlainNotifyingHost (*parameter, plainValue);
}

double MarrowtideAudioProcessor::getParameterValue (const juce::String& parameterID)
{
    if (auto* parameter = parameters.getParameter (parameterID))
        return (double) parameters.getParameterRange (parameterID).convertFrom0to1 (parameter->getValue());

    return 0.0;
}

void MarrowtideAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (stateTag);
    xml.setAttribute (heightAttribute, (int) uiHeight);

    for (auto* parameter : getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            xml.setAttribute (withID->paramID, (double) parameter->getValue());

    copyXmlToBinary (xml, destData);
}

void MarrowtideAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool MarrowtideAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    const auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (stateTag))
        return false;

    uiHeight = xml->getIntAttribute (heightAttribute);
    sizeChanged = true;

    // Range parameters come first in the list: their listener rescales the wheel
    // parameters, which their own saved values then overwrite.
    for (auto* parameter : getParameters())
    {
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
        {
            const double current = (double) parameter->getValue();
            const double saved = xml->getDoubleAttribute (withID->paramID, current);
            // "nan" reads as NaN and would pass the parameter's clamp; it counts as absent.
            parameter->setValueNotifyingHost ((float) (std::isnan (saved) ? current : saved));
        }
    }

    const int height = uiHeight;
    resizeEditorAfterRestore (height != 0 ? height : defaultEditorHeight);

    askWheelsFromParameters();
    return true;
}

void MarrowtideAudioProcessor::resizeEditorAfterRestore (int height)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    if (! messageManager->isThisTheMessageThread())
    {
        // Components belong to the message thread: a restore from another thread
        // hands the resize over to it.
        juce::MessageManager::callAsync ([self = selfReference, height]
                                         {
                                             if (auto* processor = self.get())
                                                 processor->resizeEditorAfterRestore (height);
                                         });
        return;
    }

    auto* editor = getActiveEditor();

    if (editor == nullptr)
        return;

    // A damaged state can carry any height; the editor's own limits bound it.
    if (auto* constrainer = editor->getConstrainer())
        height = juce::jlimit (constrainer->getMinimumHeight(), constrainer->getMaximumHeight(), height);

    if (auto* sizing = dynamic_cast<RestoredEditorSize*> (editor))
    {
        sizing->applyRestoredHeight (height);
    }
    else if (editor->getHeight() > 0)
    {
        const float aspect = (float) editor->getWidth() / (float) editor->getHeight();
        editor->setSize ((int) ((float) height * aspect), height);
    }
}

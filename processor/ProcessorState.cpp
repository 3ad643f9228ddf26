#include "PluginProcessor.h"
#include "RestoredEditorSize.h"
#include <algorithm>
#include <cmath>

namespace
{
    const char* const stateTag = "MARROWTIDEVERSION";
    const char* const heightAttribute = "uiHeight";

    /** The framework's parser recurses once per level of nesting, and a text
        cannot nest deeper than it has tags. Up to this many it is parsed whole. */
    constexpr std::ptrdiff_t maxFullyParsedTags = 256;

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

        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (length <= 0 || length > sizeInBytes - 8)
            return {};

        const auto* text = static_cast<const char*> (data) + 8;
        const bool manyTags = std::count (text, text + length, '<') > maxFullyParsedTags;

        juce::XmlDocument document (juce::String::fromUTF8 (text, length));
        return document.getDocumentElement (manyTags);
    }

    int wheelIndexForRange (const juce::String& parameterID) noexcept
    {
        if (parameterID == "mainRange") return 0;
        if (parameterID == "timbRange") return 1;
        return -1;
    }
}

void MarrowtideAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (const int w = wheelIndexForRange (parameterID); w >= 0)
    {
        const juce::String wheelID = w == 0 ? "mainWheelPar" : "timbWheelPar";
        auto& wheel = wheels[w];

        const double p = (double) parameters.getRawParameterValue (wheelID)->load();
        const double newRange = rangeSemitonesFor ((double) newValue);
        const double oldRange = wheel.range;
        // A wheel that has never had a range keeps its parameter as it is.
        const double ratio = oldRange > 0.0 ? oldRange / newRange : 1.0;

        wheel.setRange (newRange);
        wheel.jumpToTarget();

        const float rescaled = juce::jlimit (0.0f, 1.0f, (float) ((p - 0.5) * ratio + 0.5));
        setParameterValue (wheelID, rescaled);
    }
    else if (parameterID == "toggleSize")
    {
        sizeDivisor = newValue == 0.0f ? 2.0f : 1.0f;
        sizeChanged = true;
    }
}

void MarrowtideAudioProcessor::setParameterValue (const juce::String& parameterID, float plainValue)
{
    if (auto* parameter = parameters.getParameter (parameterID))
    {
        const float normalised = parameters.getParameterRange (parameterID).convertTo0to1 (plainValue);
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    }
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
    const auto xml = readStateXml (data, sizeInBytes);
    stateAccepted = xml != nullptr && xml->hasTagName (stateTag);

    if (! stateAccepted)
        return;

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

    updateWheelsFromParameters();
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

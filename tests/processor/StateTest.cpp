/*
 * Tests how the processor saves and restores its state: the exact byte layout getStateInformation
 * writes, a round trip into a fresh processor, and many broken, hostile, oversized or odd blocks
 * that setStateInformation must leave without effect. The fixture gives each parameter a distinct
 * value, uiHeight 333 and sizeChanged false, so expectIgnored can compare a Snapshot taken before
 * and after a restore and catch any change. Helpers build blocks from a processor, from parsed
 * XML, or from raw text behind a hand-written header; the last is for text the XML parser would
 * refuse to build. The final tests check that a restore resizes an open editor, and does so only
 * on the message thread.
 */
#include "ProcessorFixture.h"
#include "RestoredEditorSize.h"
#include <thread>

namespace juce
{
    // JUCE's Linux message loop: dispatches one pending message.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    juce::MemoryBlock blockFromXml (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        // copyXmlToBinary adds the header and the trailing zero. parseXML must succeed here
        // because its result is dereferenced, so only well-formed XML can go through this helper.
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
        return block;
    }

    /** A block around any text, XML or not: magic, length, text, zero byte. */
    juce::MemoryBlock blockFromText (const std::string& text)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        // writeInt stores little-endian, so these two words give the header that
        // BlockLayoutByteByByte reads byte by byte. The length counts the text alone, not its
        // trailing zero.
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return block;
    }

    // Everything a restore can change that the tests watch: the normalised parameter values in
    // getParameters order, uiHeight and sizeChanged.
    struct Snapshot
    {
        std::vector<float> values;
        int uiHeight;
        bool sizeChanged;

        bool operator== (const Snapshot& o) const
        {
            return values == o.values && uiHeight == o.uiHeight && sizeChanged == o.sizeChanged;
        }
    };

    Snapshot snapshot (MarrowtideAudioProcessor& p)
    {
        // uiHeight and sizeChanged are copied into plain fields, so the snapshot stays fixed after
        // the processor changes.
        Snapshot s { {}, p.uiHeight, p.sizeChanged };
        for (auto* param : p.getParameters())
            s.values.push_back (param->getValue());
        return s;
    }

    /** Every parameter at a value of its own, away from its default. */
    void setDistinctValues (MarrowtideAudioProcessor& p)
    {
        // Value i is 0.03 + 0.061 i: 0.03 for the first parameter up to 0.884 for the fifteenth,
        // all inside 0..1 and no two alike.
        int i = 0;
        for (auto* param : p.getParameters())
            param->setValueNotifyingHost (0.03f + 0.061f * (float) i++);
    }
}

class StateTest : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        prepare (44100.0);
        setDistinctValues (*processor);
        // No test block carries a height of 333, so any restore that reads uiHeight shows in the
        // snapshot. sizeChanged false likewise shows a restore that sets it.
        processor->uiHeight = 333;
        processor->sizeChanged = false;
    }

    void expectIgnored (const void* data, int size, const char* what)
    {
        // SCOPED_TRACE tags any failure with the case name, since many cases share this one check.
        SCOPED_TRACE (what);
        const auto before = snapshot (*processor);
        processor->setStateInformation (data, size);
        EXPECT_TRUE (snapshot (*processor) == before);
    }
};

TEST_F (StateTest, BlockLayoutByteByByte)
{
    // A fresh processor rather than the fixture's, so the block holds defaults: uiHeight 0 and
    // every parameter at its default.
    processor = std::make_unique<MarrowtideAudioProcessor>();
    const auto block = stateOf (*processor);
    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    const auto size = block.getSize();

    // At least 8 header bytes and the zero byte, plus some text.
    ASSERT_GT (size, 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length field is a little-endian 32-bit count of text bytes. 9 = 4 bytes of magic + 4 of
    // length + 1 trailing zero.
    const uint32_t length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((uint32_t) bytes[7] << 24);
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const juce::String text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "MARROWTIDEVERSION");
    EXPECT_EQ (xml->getNumChildElements(), 0);
    // uiHeight comes first, then one attribute per parameter, 15 in all, in getParameters order.
    ASSERT_EQ (xml->getNumAttributes(), 16);
    EXPECT_EQ (xml->getAttributeName (0), "uiHeight");
    EXPECT_EQ (xml->getAttributeValue (0), "0");

    for (int i = 0; i < 15; ++i)
    {
        auto* param = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor->getParameters()[i]);
        EXPECT_EQ (xml->getAttributeName (i + 1), param->paramID);
        // Attributes hold the normalised getValue, not the plain value, compared after widening to
        // double.
        EXPECT_EQ (xml->getDoubleAttribute (param->paramID), (double) param->getValue()) << param->paramID;
    }

    // A range at its default of 3 is the float nearest 0.6, widened.
    EXPECT_EQ (xml->getDoubleAttribute ("mainRange"), (double) 0.6f);
}

TEST_F (StateTest, RoundTripRestoresEveryParameterAndTheHeight)
{
    // mainRange 4 puts the wheel at range 24 (the default gives 12), so a restore that skipped the
    // range would show.
    setPlain ("mainRange", 4.0f);
    setPlain ("mainWheelPar", 0.8125f);
    const auto saved = snapshot (*processor);
    const auto block = stateOf (*processor);

    auto restored = std::make_unique<MarrowtideAudioProcessor>();
    // Cleared first, so the true expected below can only come from the restore.
    restored->sizeChanged = false;
    restored->setStateInformation (block.getData(), (int) block.getSize());
    // Restored values reach the wheels only when a block runs, so one empty block runs before the
    // wheels are checked.
    emptyBlock (*restored);

    const auto after = snapshot (*restored);
    EXPECT_EQ (after.values, saved.values);
    EXPECT_EQ (after.uiHeight, 333);
    EXPECT_TRUE (after.sizeChanged);

    // The wheels stand at rest on the restored values, with the restored range.
    EXPECT_EQ (restored->wheels[0].range, 24.0);
    EXPECT_EQ (restored->wheels[0].value, (double) restored->parameters.getRawParameterValue ("mainWheelPar")->load());
    EXPECT_EQ (restored->wheels[0].position, restored->wheels[0].value);
    EXPECT_EQ ((bool) restored->singleNoteMode, restored->getParameterValue ("midiOptions") != 0.0);
}

TEST_F (StateTest, UnreadableBlocksChangeNothing)
{
    // A real block from a fresh processor, cut or bent by each case below.
    auto valid = stateOf (*std::make_unique<MarrowtideAudioProcessor>());
    const auto* validBytes = static_cast<const char*> (valid.getData());
    const int validSize = (int) valid.getSize();

    // None of these sizes leaves text to read: zero, negative sizes down to INT_MIN, the header
    // alone, or a single byte.
    expectIgnored (validBytes, 0, "size 0");
    expectIgnored (validBytes, -1, "size -1");
    expectIgnored (validBytes, -validSize, "negative size");
    expectIgnored (validBytes, std::numeric_limits<int>::min(), "most negative size");
    expectIgnored (validBytes, 8, "header only");
    expectIgnored (validBytes, 9, "one byte of text");

    // Every shorter cut of the text leaves unbalanced XML.
    for (int size = 10; size < validSize - 1; ++size)
        expectIgnored (validBytes, size, ("truncated to " + std::to_string (size)).c_str());

    // The same bytes with the last magic byte changed.
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[3] = '?';
    expectIgnored (wrongMagic.getData(), validSize, "wrong magic");

    // A length of 0 claims no text; 0x80000000 and 0xffffffff become negative when read as a
    // 32-bit int.
    for (const uint32_t badLength : { 0u, 0x80000000u, 0xffffffffu })
    {
        auto withLength = valid;
        // Word 1 is bytes 4 to 7, the length field, written little-endian on any host.
        static_cast<uint32_t*> (withLength.getData())[1] = juce::ByteOrder::swapIfBigEndian (badLength);
        expectIgnored (withLength.getData(), validSize, ("length field " + std::to_string (badLength)).c_str());
    }

    // Valid XML with plausible attributes, refused for its tag alone.
    const auto otherTag = blockFromXml ("<OTHERPLUGIN uiHeight=\"500\" mixerPar=\"0\" mainRange=\"1\"/>");
    expectIgnored (otherTag.getData(), (int) otherTag.getSize(), "another tag");

    const auto notXml = blockFromXml ("<a/>").toString().replace ("<a/>", "hello");
    expectIgnored (notXml.toRawUTF8(), (int) notXml.getNumBytesAsUTF8(), "text that is not XML");

    // Complete attributes in an element that is never closed: still not XML.
    for (const char* unbalanced : { "<MARROWTIDEVERSION uiHeight=\"500\" mixerPar=\"0\">",
                                    "<MARROWTIDEVERSION uiHeight=\"500\" mixerPar=\"0\"><a>",
                                    "<?xml version=\"1.0\"?><MARROWTIDEVERSION uiHeight=\"500\"><a></a>" })
    {
        // blockFromText is used here because parseXML would reject these strings, and blockFromXml
        // needs a parsed element.
        const auto block = blockFromText (unbalanced);
        expectIgnored (block.getData(), (int) block.getSize(), unbalanced);
    }
}

TEST_F (StateTest, HostileTextIsRefusedBeforeTheXmlParserSeesIt)
{
    // blockSize 0 means the size is not checked; a non-zero size pins the exact text length.
    struct Case { const char* what; std::string text; size_t blockSize; };
    const Case cases[] {
        // Expanded by the framework's parser, this entity recursed until the stack ran out.
        { "self-referencing entity",
          "<!DOCTYPE M [<!ENTITY e \"&e;&e;\">]><MARROWTIDEVERSION uiHeight=\"&e;\" mixerPar=\"0.25\" />", 96 },
        // A cut-off multi-byte sequence at the end made the parser read past the text.
        { "invalid UTF-8 tail", std::string ("<MARROWTIDEVERSION a=\"1\"/>") + "\xc3", 36 },
        { "document type only", "<!doctype MARROWTIDEVERSION><MARROWTIDEVERSION mixerPar=\"0.25\"/>", 0 },
        { "entity in other letter case", "<!Entity e \"x\"><MARROWTIDEVERSION mixerPar=\"0.25\"/>", 0 },
        { "stray continuation byte", "<MARROWTIDEVERSION mixerPar=\"0.25\" a=\"\x80\"/>", 0 },
        { "overlong slash", "<MARROWTIDEVERSION mixerPar=\"0.25\" a=\"\xc0\xaf\"/>", 0 },
        { "surrogate", "<MARROWTIDEVERSION mixerPar=\"0.25\" a=\"\xed\xa0\x80\"/>", 0 },
        { "beyond U+10FFFF", "<MARROWTIDEVERSION mixerPar=\"0.25\" a=\"\xf4\x90\x80\x80\"/>", 0 },
    };

    for (const auto& c : cases)
    {
        const auto block = blockFromText (c.text);
        // For the UTF-8 case, the element is 26 characters; adding the lone 0xc3 gives 27 bytes of
        // text, and 27 + 9 = 36, so the cut-off byte sits last, just before the trailing zero.
        if (c.blockSize != 0)
            ASSERT_EQ (block.getSize(), c.blockSize) << c.what;
        expectIgnored (block.getData(), (int) block.getSize(), c.what);
    }

    // Valid multi-byte text elsewhere in a state of ours is still read.
    const auto accented = blockFromText ("<MARROWTIDEVERSION uiHeight=\"300\" a=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5\"/>");
    // The attribute a is not a parameter and is ignored. uiHeight 300 shows the block was read.
    processor->setStateInformation (accented.getData(), (int) accented.getSize());
    EXPECT_EQ ((int) processor->uiHeight, 300);
}

TEST_F (StateTest, BlockFarLargerThanOursIsRefused)
{
    // Ours are well under a kilobyte. Up to the bound a block is read, padding
    // and all; one byte more is refused before the XML reader sees it.
    const auto padded = [] (int blockSize)
    {
        // 8 bytes of magic and length, the text, a zero byte.
        const std::string head = "<MARROWTIDEVERSION uiHeight=\"300\" padding=\"", tail = "\"/>";
        // The head is 43 bytes and the tail 3, so 55 bytes are fixed and blockSize - 55 are
        // padding. blockSize must therefore be at least 55.
        return blockFromText (head + std::string ((size_t) blockSize - 9 - head.size() - tail.size(), 'x') + tail);
    };

    const auto over = padded (MarrowtideAudioProcessor::largestState + 1);
    // Confirms the helper hit the size exactly, so the case tests the bound itself and not a near
    // miss.
    ASSERT_EQ ((int) over.getSize(), MarrowtideAudioProcessor::largestState + 1);
    expectIgnored (over.getData(), (int) over.getSize(), "one byte over the bound");

    const auto atBound = padded (MarrowtideAudioProcessor::largestState);
    // At the bound the block is read in full, and its unknown padding attribute is ignored.
    processor->setStateInformation (atBound.getData(), (int) atBound.getSize());
    EXPECT_EQ ((int) processor->uiHeight, 300);
}

TEST_F (StateTest, GarbageBytesChangeNothing)
{
    // A fixed seed gives the same 200 blocks on every run, so a failing trial number can be
    // replayed.
    juce::Random random (1234);

    for (int trial = 0; trial < 200; ++trial)
    {
        // 1 to 600 bytes, since nextInt (600) gives 0..599.
        juce::MemoryBlock garbage ((size_t) random.nextInt (600) + 1);
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());

        // Half the trials get a well-formed header so the bytes reach the XML parser.
        if (trial % 2 == 0 && garbage.getSize() > 8)
        {
            // The length covers every byte after the 8-byte header. The size check above keeps
            // both words inside the block.
            auto* words = static_cast<uint32_t*> (garbage.getData());
            words[0] = juce::ByteOrder::swapIfBigEndian ((uint32_t) 0x21324356);
            words[1] = juce::ByteOrder::swapIfBigEndian ((uint32_t) garbage.getSize() - 8);
        }

        expectIgnored (garbage.getData(), (int) garbage.getSize(), ("garbage trial " + std::to_string (trial)).c_str());
    }
}

TEST_F (StateTest, DeeplyNestedXmlIsReadWithoutExhaustingTheStack)
{
    const auto nestedBlock = [] (int depth)
    {
        std::string nested = "<MARROWTIDEVERSION uiHeight=\"300\">";
        // Each level adds 7 bytes, <a> and </a>; the 20 spare bytes hold the closing tag.
        nested.reserve (nested.size() + 7 * (size_t) depth + 20);
        for (int i = 0; i < depth; ++i)
            nested += "<a>";
        for (int i = 0; i < depth; ++i)
            nested += "</a>";
        nested += "</MARROWTIDEVERSION>";
        return blockFromText (nested);
    };

    // As deep as the size bound allows: read as the outer element alone.
    const auto deepest = nestedBlock (9000);
    // 34 bytes of opening tag, 63000 of nesting and 20 of closing tag make 63054 bytes of text and
    // a 63063-byte block.
    ASSERT_LE ((int) deepest.getSize(), MarrowtideAudioProcessor::largestState);
    processor->setStateInformation (deepest.getData(), (int) deepest.getSize());
    EXPECT_EQ ((int) processor->uiHeight, 300);

    // Deeper, and so larger than the bound: refused unread.
    processor->uiHeight = 333;
    // 200000 levels give 1400054 bytes of text, so the size check refuses the block before any
    // parsing.
    const auto deeper = nestedBlock (200000);
    expectIgnored (deeper.getData(), (int) deeper.getSize(), "200000 levels");
}

TEST_F (StateTest, TagInOtherLetterCaseIsAccepted)
{
    // Mixed case where the saved tag is upper case; the restore still takes both attributes.
    const auto block = blockFromXml ("<marrowtideVersion uiHeight=\"480\" mixerPar=\"0.25\"/>");
    processor->setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ ((int) processor->uiHeight, 480);
    EXPECT_EQ (parameter ("mixerPar").getValue(), 0.25f);
}

TEST_F (StateTest, MissingAttributesKeepTheirValues)
{
    auto source = std::make_unique<MarrowtideAudioProcessor>();
    // Distinct values, each then mirrored to 1 - v, so every source value differs from the
    // fixture's.
    setDistinctValues (*source);
    for (auto* param : source->getParameters())
        param->setValueNotifyingHost (1.0f - param->getValue());

    // Each stateOf call builds its own block, and both hold the same saved state.
    auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (*source).getData(), (int) stateOf (*source).getSize());
    xml->removeAttribute ("mixerPar");
    xml->removeAttribute ("uiHeight");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);

    // The fixture's own value, which the restore must leave alone.
    const float mixerBefore = parameter ("mixerPar").getValue();
    processor->setStateInformation (block.getData(), (int) block.getSize());

    for (int i = 0; i < 15; ++i)
    {
        auto* param = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor->getParameters()[i]);
        // Both processors are the same class, so index i names the same parameter in each.
        const float expected = param->paramID == "mixerPar" ? mixerBefore : source->getParameters()[i]->getValue();
        EXPECT_EQ (param->getValue(), expected) << param->paramID;
    }

    // Unlike a missing parameter, a missing uiHeight does not keep 333: it reads as 0.
    EXPECT_EQ ((int) processor->uiHeight, 0);
}

TEST_F (StateTest, OddAttributeTextIsReadSafely)
{
    struct Case { const char* text; float expected; };
    const Case cases[] {
        { "0.25", 0.25f },
        { "abc", 0.0f },      // not a number reads as 0
        { "7", 1.0f },        // clamped by the parameter
        { "-2", 0.0f },
        { "inf", 1.0f },
        { "-inf", 0.0f },
        { "1e300", 1.0f },
        // Exponents beyond any int: 4294967296 wrapped to 0 in the reader and read as 0.25.
        { "0.25e4294967296", 1.0f },
        { "0.25e-4294967296", 0.0f },
        { "5e99999999999999999999", 1.0f },
    };

    for (const auto& c : cases)
    {
        // unknownId is not a parameter and must be skipped without harm; only mixerPar changes
        // from case to case.
        const auto block = blockFromXml (juce::String ("<MARROWTIDEVERSION mixerPar=\"") + c.text + "\" unknownId=\"3\"/>");
        processor->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (parameter ("mixerPar").getValue(), c.expected) << c.text;
    }

    // "nan" would slip past the clamp and silence the output for good: it counts as absent.
    parameter ("mixerPar").setValueNotifyingHost (0.4f);
    const auto block = blockFromXml ("<MARROWTIDEVERSION mixerPar=\"nan\" timbWheelPar=\"NaN\"/>");
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (parameter ("mixerPar").getValue(), 0.4f);
    // timbWheelPar starts at its SetUp value, and the check only needs it not to be NaN.
    EXPECT_FALSE (std::isnan (parameter ("timbWheelPar").getValue()));
}

namespace
{
    // Records each height the processor hands over on restore, and fails if that call comes from
    // any thread other than the message thread.
    struct SizingEditor : juce::AudioProcessorEditor, RestoredEditorSize
    {
        explicit SizingEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (200, 100); }
        void applyRestoredHeight (int height) override
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            heights.push_back (height);
        }
        std::vector<int> heights;
    };

    struct ProcessorWithSizingEditor : MarrowtideAudioProcessor
    {
        // The caller owns the returned editor; the tests hold it in a unique_ptr.
        juce::AudioProcessorEditor* createEditor() override { return new SizingEditor (*this); }
    };
}

TEST_F (StateTest, RestoreSizesAnOpenEditor)
{
    ProcessorWithSizingEditor p;
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    auto& sizing = dynamic_cast<SizingEditor&> (*editor);

    const auto withHeight = blockFromXml ("<MARROWTIDEVERSION uiHeight=\"400\"/>");
    const auto withoutHeight = blockFromXml ("<MARROWTIDEVERSION uiHeight=\"0\"/>");
    p.setStateInformation (withHeight.getData(), (int) withHeight.getSize());
    p.setStateInformation (withoutHeight.getData(), (int) withoutHeight.getSize());
    // uiHeight 0 hands the editor 512, so a state without a height still sets one.
    EXPECT_EQ (sizing.heights, (std::vector<int> { 400, 512 }));

    // A restore on another thread leaves the editor to the message thread.
    std::thread restorer ([&] { p.setStateInformation (withHeight.getData(), (int) withHeight.getSize()); });
    restorer.join();
    // A restore on another thread has not reached the editor by the time join returns.
    EXPECT_EQ (sizing.heights.size(), 2u);

    // Pumps the message queue, at most 100 messages, until the deferred height arrives. With true,
    // each call returns when nothing is pending.
    for (int i = 0; i < 100 && sizing.heights.size() < 3; ++i)
        juce::dispatchNextMessageOnSystemQueue (true);

    EXPECT_EQ (sizing.heights, (std::vector<int> { 400, 512, 400 }));
    p.editorBeingDeleted (editor.get());  // as a host does before deleting it
    editor.reset();
}

TEST_F (StateTest, RestoreGivesOtherEditorsTheHeightAtTheirAspectRatio)
{
    struct ProcessorWithGenericEditor : MarrowtideAudioProcessor
    {
        juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
    } p;

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    // A 3:2 editor, so a height of 400 must come with a width of 600.
    editor->setSize (300, 200);

    const auto block = blockFromXml ("<MARROWTIDEVERSION uiHeight=\"400\"/>");
    p.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_EQ (editor->getWidth(), 600);
    p.editorBeingDeleted (editor.get());  // as a host does before deleting it
    editor.reset();
}

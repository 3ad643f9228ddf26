// The built bundle as a DAW sees it through JUCE's VST3 hosting: its
// description, parameters, latency, sound, MIDI, saved state and bypass.

#include "HostedPlugin.h"
#include "Parameters.h"
#include <gtest/gtest.h>

namespace
{
    using hosted::rate;
    // The latency at a 44.1 kHz rate, as the latency test's first case expects; the sound tests
    // use it as the offset between input and output.
    constexpr int latency44k = 2048;

    std::unique_ptr<juce::AudioPluginInstance> makeInstance (double sampleRate = rate)
    {
        auto instance = hosted::create (sampleRate);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; callers ASSERT on the result themselves.
        EXPECT_NE (instance, nullptr) << "could not instantiate " << hosted::bundle().getFullPathName();
        return instance;
    }

    float normalisedDefault (const ParameterInfo& info)
    {
        // Range-index parameters keep their default as an index from 0 to 5, so dividing by 5
        // normalises it (index 3 gives 0.6); the others are already normalised.
        return info.defaultValue / (info.isRangeIndex ? 5.0f : 1.0f);
    }

    juce::uint32 bigEndianAt (const juce::MemoryBlock& block, size_t offset)
    {
        // Header and bank fields of the state are big-endian, while the plug-in block's XML length
        // is little-endian, hence the two readers.
        return juce::ByteOrder::bigEndianInt (static_cast<const char*> (block.getData()) + offset);
    }

    juce::uint32 littleEndianAt (const juce::MemoryBlock& block, size_t offset)
    {
        return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
    }

    juce::String fourCharsAt (const juce::MemoryBlock& block, size_t offset)
    {
        return juce::String (static_cast<const char*> (block.getData()) + offset, 4);
    }

    // Where the pieces of the VST3 layer's state sit: a 16-byte "VstW" header,
    // a 160-byte bank header, then the plug-in's own block and JUCE's private data.
    constexpr size_t bankStart = 16, blockStart = 176;

    /** The plug-in's own XML inside a component state. */
    std::unique_ptr<juce::XmlElement> pluginXml (const juce::MemoryBlock& component)
    {
        // Needs at least the 4-byte tag, the 4-byte length and one byte of XML past blockStart,
        // that is 185 bytes.
        if (component.getSize() < blockStart + 9)
            return nullptr;
        // The length comes straight from the block and sets how many bytes after blockStart + 8
        // are taken as the XML text.
        const auto length = littleEndianAt (component, blockStart + 4);
        juce::String text (static_cast<const char*> (component.getData()) + blockStart + 8, (size_t) length);
        return juce::parseXML (text);
    }
}

TEST (Vst3Host, ScanDescribesTheEffect)
{
    auto description = hosted::describe();
    ASSERT_NE (description, nullptr) << "the VST3 scan found no single plug-in in " << hosted::bundle().getFullPathName();

    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->name, "Marrowtide");
    EXPECT_EQ (description->descriptiveName, "Marrowtide");
    EXPECT_EQ (description->manufacturerName, "Tollivar");
    EXPECT_EQ (description->version, "5.21");
    EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    EXPECT_TRUE (description->category.contains ("Pitch Shift")) << description->category;
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);

    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Marrowtide");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 0.0);
    // One program only, so the VST3 layer offers the host no program list.
    EXPECT_EQ (instance->getNumPrograms(), 0);
}

TEST (Vst3Host, BusLayoutsAreMonoOrStereoWithEqualSides)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    // The layout checks run on an instance that is not prepared to play.
    instance->releaseResources();

    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    const Case cases[] = {
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::mono(),   juce::AudioChannelSet::mono(),   true },
        { juce::AudioChannelSet::mono(),   juce::AudioChannelSet::stereo(), false },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(),   false },
    };

    for (auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Vst3Host, ParametersAreTheFifteenInOrderThenBypass)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    auto& params = instance->getParameters();
    // The 15 table parameters plus Bypass; more may follow, checked in the last loop.
    ASSERT_GE (params.size(), 16);

    // The host's parameter order must follow parameterTable's order index by index, with name,
    // automation flag, default and current value all matching.
    for (int i = 0; i < (int) parameterTable.size(); ++i)
    {
        const auto& info = parameterTable[(size_t) i];
        SCOPED_TRACE (info.id);
        EXPECT_EQ (params[i]->getName (100), info.name);
        EXPECT_TRUE (params[i]->isAutomatable());
        EXPECT_NEAR (params[i]->getDefaultValue(), normalisedDefault (info), 1e-6);
        EXPECT_NEAR (params[i]->getValue(), normalisedDefault (info), 1e-6);
    }

    // Bypass comes directly after the fifteen table entries, and it is the same object the host
    // reports as its bypass parameter.
    EXPECT_EQ (params[15]->getName (100), "Bypass");
    EXPECT_EQ (params[15], instance->getBypassParameter());

    // Anything further is the VST3 layer's stand-in for MIDI controllers and
    // pitch-bend (VST3 has no such events): hidden from automation.
    for (int i = 16; i < params.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_TRUE (params[i]->getName (100).startsWith ("MIDI CC ")) << params[i]->getName (100);
        EXPECT_FALSE (params[i]->isAutomatable());
    }
}

TEST (Vst3Host, LatencyFollowsTheSampleRateBand)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);

    // Each rate differs in band from the one before, so a stale report cannot pass.
    const std::pair<double, int> cases[] = { { 44100.0, 2048 }, { 96000.0, 4096 }, { 48000.0, 2048 },
                                             { 192000.0, 8192 }, { 88200.0, 4096 } };
    for (auto [sampleRate, expected] : cases)
    {
        SCOPED_TRACE (sampleRate);
        // Releasing before each prepareToPlay makes every rate a fresh preparation, as a host
        // changing sample rate does.
        instance->releaseResources();
        instance->prepareToPlay (sampleRate, 512);
        // The plug-in reports a new latency through the host's restart call,
        // which JUCE's host side handles on the message loop.
        EXPECT_TRUE (hosted::pumpUntil ([&] { return instance->getLatencySamples() == expected; }))
            << "latency reported: " << instance->getLatencySamples();
        // Pumping 50 more times after the expected value appears, then checking again, catches a
        // late report that would replace it.
        hosted::pump (50);
        EXPECT_EQ (instance->getLatencySamples(), expected);
    }
}

TEST (Vst3Host, PitchWheelShiftsASine)
{
    struct Case { float rangeIndex; float wheel; double semitones; };
    const Case cases[] = {
        { 4.0f, 1.0f,  12.0 },  // 24-semitone range, wheel at the top: one octave up
        { 3.0f, 1.0f,   6.0 },  // 12-semitone range, wheel at the top
        { 3.0f, 0.25f, -3.0 },  // 12-semitone range, a quarter down
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.semitones);
        auto instance = makeInstance();
        ASSERT_NE (instance, nullptr);

        // Normalises the range index, so index 4 is set as 0.8 and index 3 as 0.6.
        hosted::set (*instance, "Pitch Range", c.rangeIndex / 5.0f);
        hosted::settle (*instance, rate);   // the range first: a range change rescales the wheel
        hosted::set (*instance, "Pitch", c.wheel);
        hosted::settle (*instance, rate);

        const double inputFrequency = 440.0;
        auto input = hosted::buffer (signals::sine (inputFrequency, rate, (int) rate));
        auto output = hosted::run (*instance, input);

        // The window skips the latency plus 4096 more samples. At a 44100 rate it runs from 6144
        // to the end, 37956 samples.
        const int from = latency44k + 4096, length = (int) rate - from;
        // The expected frequency is the input scaled by signals::toneShiftFactor for this case's
        // semitones and the 2048-sample latency.
        const double expected = inputFrequency * signals::toneShiftFactor (c.semitones, latency44k);
        const double measured = signals::zeroCrossingFrequency (hosted::channel (output, 0), from, from + length, rate);
        // The measured frequency must lie within one cent of the expected one.
        EXPECT_NEAR (signals::cents (measured, expected), 0.0, 1.0)
            << "measured " << measured << " Hz, expected " << expected << " Hz";
        EXPECT_GT (signals::rms (hosted::channel (output, 0), from, from + length), 0.1f);
        // The right channel's frequency must match the left's within 0.05 Hz, so both channels are
        // shifted alike.
        EXPECT_NEAR (signals::zeroCrossingFrequency (hosted::channel (output, 1), from, from + length, rate), measured, 0.05);
    }
}

TEST (Vst3Host, MultiModeNoteSoundsAfterTheLatency)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    hosted::set (*instance, "Toggle MIDI", 0.0f);   // multi mode
    hosted::settle (*instance, rate);

    auto input = hosted::buffer (signals::sine (440.0, rate, (int) rate));
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);   // +12 semitones
    auto output = hosted::run (*instance, input, midi);

    // Nothing before the latency: the note's fade starts from below 0 and reaches
    // 0 only then (up to the float rounding of its steps), and the dry share is 0.
    EXPECT_EQ (signals::peak (hosted::channel (output, 0), 0, latency44k - 64), 0.0f);
    // Up to the full latency the output may only reach float rounding of the fade, below 1e-4,
    // while the first 64 samples fewer must be exactly silent.
    EXPECT_LT (signals::peak (hosted::channel (output, 0), 0, latency44k), 1e-4f);

    // After the latency the note's copy fades in (15 per second) and sounds an octave up.
    const int from = latency44k + (int) (rate / 15.0) + 2048, length = (int) rate - from;
    // At a 44100 rate the window starts at 2048 + 2940 + 2048 = 7036, after the fade-in has had
    // time to finish.
    EXPECT_GT (signals::rms (hosted::channel (output, 0), from, from + length), 0.1f);
    const double measured = signals::zeroCrossingFrequency (hosted::channel (output, 0), from, from + length, rate);
    const double expected = 440.0 * signals::toneShiftFactor (12.0, latency44k);
    EXPECT_NEAR (signals::cents (measured, expected), 0.0, 1.0) << "measured " << measured << " Hz";
}

TEST (Vst3Host, StateIsWrappedAsAVst2BankAndComesBack)
{
    auto source = makeInstance();
    ASSERT_NE (source, nullptr);
    hosted::set (*source, "Mixer", 0.25f);
    hosted::set (*source, "Pitch Gravity", 0.75f);
    hosted::settle (*source, rate);

    const auto component = hosted::componentState (*source);
    // Every fixed-offset read below lies within the first 185 bytes, so this keeps them in range.
    ASSERT_GT (component.getSize(), blockStart + 9);

    // 16-byte header: "VstW", header size 8, version 1, bypass off; all big-endian.
    EXPECT_EQ (fourCharsAt (component, 0), "VstW");
    EXPECT_EQ (bigEndianAt (component, 4), 8u);
    EXPECT_EQ (bigEndianAt (component, 8), 1u);
    EXPECT_EQ (bigEndianAt (component, 12), 0u);

    // 160-byte bank header: "CcnK", size of what follows, "FBCh", version 2, ID, version code.
    const auto chunkSize = component.getSize() - blockStart;
    EXPECT_EQ (fourCharsAt (component, bankStart), "CcnK");
    // The size counts everything after "CcnK" and this field: 152 more bank bytes plus the chunk.
    // A 1000-byte state gives chunkSize 824 and 976, which is 1000 - 16 - 8.
    EXPECT_EQ (bigEndianAt (component, bankStart + 4), 160u - 8u + chunkSize);
    EXPECT_EQ (fourCharsAt (component, bankStart + 8), "FBCh");
    EXPECT_EQ (bigEndianAt (component, bankStart + 12), 2u);
    EXPECT_EQ (fourCharsAt (component, bankStart + 16), "Mrwt");
    EXPECT_EQ (bigEndianAt (component, bankStart + 20), 0x051500u);
    EXPECT_EQ (bigEndianAt (component, bankStart + 156), chunkSize);

    // The plug-in's block: "VC2!", the XML's length, the XML, a zero byte.
    EXPECT_EQ (fourCharsAt (component, blockStart), "VC2!");
    const auto xmlLength = littleEndianAt (component, blockStart + 4);
    // ASSERT rather than EXPECT, so the zero byte after the XML lies inside the block before it is
    // read.
    ASSERT_LT (blockStart + 8 + xmlLength, component.getSize());
    EXPECT_EQ (static_cast<const char*> (component.getData())[blockStart + 8 + xmlLength], 0);

    auto xml = pluginXml (component);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("MARROWTIDEVERSION"));
    // The attributes must come in a fixed order: uiHeight first, then every parameter ID in table
    // order.
    EXPECT_EQ (xml->getAttributeName (0), "uiHeight");
    for (int i = 0; i < (int) parameterTable.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i + 1), parameterTable[(size_t) i].id);
    EXPECT_NEAR (xml->getDoubleAttribute ("mixerPar"), 0.25, 1e-6);
    EXPECT_NEAR (xml->getDoubleAttribute ("mainGravityPar"), 0.75, 1e-6);

    // JUCE's private data closes the state, with the bypass flag in it.
    const juce::String tail (static_cast<const char*> (component.getData()) + component.getSize() - 15, 15);
    // The last 15 bytes are JUCE's private-data tag.
    EXPECT_EQ (tail, "JUCEPrivateData");

    // A fresh instance restored from the host's state holds the changed values.
    juce::MemoryBlock hostState;
    // getStateInformation gives the host-level state a DAW saves, which wraps the component state
    // examined above.
    source->getStateInformation (hostState);
    auto restored = makeInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (hostState.getData(), (int) hostState.getSize());
    // Lets message-loop work started by the restore finish before values are read.
    hosted::pump (50);

    EXPECT_NEAR (hosted::parameter (*restored, "Mixer")->getValue(), 0.25f, 1e-6);
    EXPECT_NEAR (hosted::parameter (*restored, "Pitch Gravity")->getValue(), 0.75f, 1e-6);
    // Pitch was never set on the source, so 0.5 here checks that restoring leaves an untouched
    // parameter as it was.
    EXPECT_NEAR (hosted::parameter (*restored, "Pitch")->getValue(), 0.5f, 1e-6);

    auto restoredXml = pluginXml (hosted::componentState (*restored));
    ASSERT_NE (restoredXml, nullptr);
    // Passing false makes attribute order count, so the restored instance must write the same
    // attributes in the same order.
    EXPECT_TRUE (restoredXml->isEquivalentTo (xml.get(), false));
}

TEST (Vst3Host, DamagedStatesChangeNothing)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    hosted::set (*instance, "Mixer", 0.25f);
    hosted::set (*instance, "Pitch Gravity", 0.75f);
    hosted::settle (*instance, rate);

    const auto good = hosted::componentState (*instance);
    ASSERT_GT (good.getSize(), blockStart + 9);

    // A copy of the good state with one 4-byte field overwritten big-endian, like the header and
    // bank fields it targets.
    auto withBigEndian = [&good] (size_t offset, juce::uint32 value)
    {
        auto copy = good;
        const juce::uint32 swapped = juce::ByteOrder::swapIfLittleEndian (value);
        copy.copyFrom (&swapped, (int) offset, 4);
        return copy;
    };
    auto firstBytes = [&good] (size_t n)
    {
        // Takes only the first n bytes of the good state; each case below asks for at most 56,
        // well under its size.
        return juce::MemoryBlock (good.getData(), n);
    };
    auto withHugePrivateDataSize = [&good]
    {
        auto copy = good;
        // Written in native byte order into the 8 bytes just before the 15-byte tag, where the
        // private data's size sits; the value is far larger than the whole state.
        const juce::int64 huge = 0x7fffffffffffff00;
        copy.copyFrom (&huge, (int) (copy.getSize() - 15 - 8), 8);
        return copy;
    };

    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "a header length past the end",      withBigEndian (4, 0x7ffffff0u) },
        { "a negative header length",          withBigEndian (4, 0xfffffff0u) },
        { "a bank cut short",                  firstBytes (bankStart + 40) },
        { "a header cut short",                firstBytes (10) },
        { "a negative chunk size",             withBigEndian (bankStart + 156, 0xffffff00u) },
        { "a private-data size past the start", withHugePrivateDataSize() },
        { "three bytes",                       firstBytes (3) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each damaged component is wrapped in a host-level state and passed in as a host
        // restoring a project would.
        const auto hostState = hosted::hostStateWithComponent (*instance, c.bytes);
        instance->setStateInformation (hostState.getData(), (int) hostState.getSize());
        hosted::pump (20);
        EXPECT_NEAR (hosted::parameter (*instance, "Mixer")->getValue(), 0.25f, 1e-6);
        EXPECT_NEAR (hosted::parameter (*instance, "Pitch Gravity")->getValue(), 0.75f, 1e-6);
        // Bypass was never turned on in this test, so it must still be 0 after each damaged state.
        EXPECT_EQ (instance->getBypassParameter()->getValue(), 0.0f);
    }
}

TEST (Vst3Host, BypassIsTheInputDelayedByTheLatencyAndIsSaved)
{
    auto instance = makeInstance();
    ASSERT_NE (instance, nullptr);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    // A shift that would change the sound if bypass let it through.
    hosted::set (*instance, "Pitch", 1.0f);
    bypass->setValue (1.0f);
    hosted::settle (*instance, rate);

    juce::Random random (17);
    // Random noise makes any processing show as a mismatch, and the extra 123 samples make the
    // length no multiple of 2048.
    juce::AudioBuffer<float> input (2, 3 * latency44k + 123);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    auto output = hosted::run (*instance, input);
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE (c);
        // The first latency's worth of output must be exactly silent.
        EXPECT_EQ (signals::peak (hosted::channel (output, c), 0, latency44k), 0.0f);
        int mismatches = 0;
        for (int i = latency44k; i < input.getNumSamples(); ++i)
            mismatches += output.getSample (c, i) != input.getSample (c, i - latency44k) ? 1 : 0;
        EXPECT_EQ (mismatches, 0);
    }

    // The VST3 layer keeps the bypass flag in its header and private data.
    const auto component = hosted::componentState (*instance);
    ASSERT_GT (component.getSize(), 16u);
    // Offset 12 of the "VstW" header is the bypass flag: 0 in the state test, 1 here.
    EXPECT_EQ (bigEndianAt (component, 12), 1u);

    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    auto restored = makeInstance();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (hostState.getData(), (int) hostState.getSize());
    hosted::pump (50);
    ASSERT_NE (restored->getBypassParameter(), nullptr);
    // A fresh instance restored from the host state must come back bypassed.
    EXPECT_EQ (restored->getBypassParameter()->getValue(), 1.0f);
}

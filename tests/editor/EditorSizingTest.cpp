// The editor window's size: first open, saved height, limits, the size
// toggle and when the height is remembered.
#include "EditorFixture.h"

namespace
{
    float contentScale (MarrowtideAudioProcessorEditor& e)
    {
        return e.content->getTransform().mat00;
    }
}

class EditorSizing : public EditorFixture
{
protected:
    /** The window as the host shows it. */
    MarrowtideAudioProcessorEditor& openVisibleEditor()
    {
        auto& e = openEditor();
        e.setVisible (true);
        return e;
    }
};

TEST_F (EditorSizing, OpensAtTheDefaultOrSavedHeightWithTheWidthOfTheSizeSetting)
{
    struct Case { float toggleSize; int uiHeight; int width; int height; float scale; };
    const Case cases[] {
        { 0.0f,   0, 453, 512, 0.884765625f },   // main wheel alone, never shown before
        { 1.0f,   0, 907, 512, 907.0f / 1024.0f },
        { 1.0f, 400, 708, 400, 708.0f / 1024.0f },  // 400 x 1.7716264 = 708.65, truncated
        { 0.0f, 578, 512, 578, 1.0f },              // design size: scale exactly 1
        { 1.0f, 578, 1024, 578, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.toggleSize) + " / " + juce::String (c.uiHeight));
        setParameter ("toggleSize", c.toggleSize);
        processor.uiHeight = c.uiHeight;

        auto& e = openEditor();
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_FLOAT_EQ (contentScale (e), c.scale);
        EXPECT_EQ (e.content->getHeight(), 578);
        EXPECT_EQ (e.content->getWidth(), c.toggleSize == 0.0f ? 512 : 1024);
        // Not shown yet: sizing it must not overwrite the remembered height.
        EXPECT_EQ ((int) processor.uiHeight, c.uiHeight);
        closeEditor();
    }
}

TEST_F (EditorSizing, ASavedHeightOutsideTheLimitsOpensAtTheNearestLimit)
{
    // A damaged state restored while no editor is open leaves any height in
    // uiHeight; the window must still open within its resize limits.
    struct Case { int uiHeight; int width; int height; };
    const Case cases[] {
        { 100000, 512, 578 },
        { 5000, 512, 578 },
        { 12, 283, 320 },      // 320 x 0.8858132 = 283.46, truncated
        { -7, 283, 320 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.uiHeight);
        processor.uiHeight = c.uiHeight;

        auto& e = openEditor();
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        closeEditor();
    }
}

TEST_F (EditorSizing, ConstrainerHoldsTheLimitsAndTheAspectRatio)
{
    auto& e = openVisibleEditor();
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    EXPECT_EQ (constrainer->getMinimumWidth(), 320);
    EXPECT_EQ (constrainer->getMinimumHeight(), 320);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1024);
    EXPECT_EQ (constrainer->getMaximumHeight(), 578);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), (double) (1024.0f / 1156.0f));

    // A host asking for more than the artwork holds gets at most the design size.
    e.setBoundsConstrained ({ 0, 0, 2000, 2000 });
    EXPECT_LE (e.getWidth(), 512);
    EXPECT_LE (e.getHeight(), 578);
    EXPECT_GE (e.getHeight(), 320);
    EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1024.0 / 1156.0, 0.01);
    EXPECT_EQ ((int) processor.uiHeight, e.getHeight());

    // Toggling changes the ratio, never the limits.
    setParameter ("toggleSize", 1.0f);
    e.content->timerCallback();
    EXPECT_EQ (constrainer->getMaximumWidth(), 1024);
    EXPECT_EQ (constrainer->getMinimumHeight(), 320);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), (double) (1024.0f / 578.0f));
}

TEST_F (EditorSizing, SizeToggleChangesTheWidthWithinOneTickAndKeepsTheHeight)
{
    auto& e = openVisibleEditor();
    e.content->timerCallback();   // the panel's first tick runs the sizing once
    ASSERT_EQ (e.getWidth(), 453);
    ASSERT_EQ (e.getHeight(), 512);

    setParameter ("toggleSize", 1.0f);
    EXPECT_TRUE (processor.sizeChanged);
    EXPECT_EQ (e.getWidth(), 453);   // nothing happens before the tick

    e.content->timerCallback();
    EXPECT_FALSE (processor.sizeChanged);
    EXPECT_EQ (e.getWidth(), 907);
    EXPECT_EQ (e.getHeight(), 512);
    EXPECT_EQ (e.content->getWidth(), 1024);
    EXPECT_FLOAT_EQ (e.content->aspectRatio, 1024.0f / 578.0f);
    EXPECT_FLOAT_EQ (contentScale (e), 907.0f / 1024.0f);
    EXPECT_EQ ((int) processor.uiHeight, 512);

    setParameter ("toggleSize", 0.0f);
    e.content->timerCallback();
    EXPECT_EQ (e.getWidth(), 453);
    EXPECT_EQ (e.getHeight(), 512);
    EXPECT_EQ (e.content->getWidth(), 512);
    EXPECT_EQ ((int) processor.uiHeight, 512);
}

TEST_F (EditorSizing, TwoTogglesWithinOneTickEndInTheFinalSize)
{
    auto& e = openVisibleEditor();
    e.content->timerCallback();

    setParameter ("toggleSize", 1.0f);
    setParameter ("toggleSize", 0.0f);
    e.content->timerCallback();
    EXPECT_EQ (e.getWidth(), 453);
    EXPECT_EQ (e.content->getWidth(), 512);

    setParameter ("toggleSize", 0.0f);
    setParameter ("toggleSize", 1.0f);
    e.content->timerCallback();
    EXPECT_EQ (e.getWidth(), 907);
    EXPECT_EQ (e.content->getWidth(), 1024);
    EXPECT_FALSE (processor.sizeChanged);
}

TEST_F (EditorSizing, HeightIsRememberedOnlyWhileTheEditorIsVisible)
{
    auto& e = openEditor();
    e.setSize (400, 452);
    EXPECT_EQ ((int) processor.uiHeight, 0);

    e.setVisible (true);
    e.setSize (354, 400);
    EXPECT_EQ ((int) processor.uiHeight, 400);

    // A reopened editor comes back at that height.
    closeEditor();
    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getHeight(), 400);
    EXPECT_EQ (reopened.getWidth(), 354);   // 400 x 0.8858132 = 354.3
}

TEST_F (EditorSizing, StateRestoreResizesTheOpenEditor)
{
    auto& e = openVisibleEditor();
    e.content->timerCallback();

    struct Case { int savedHeight; float toggleSize; int width; int height; };
    const Case cases[] {
        { 400, 1.0f, 708, 400 },
        { 0,   0.0f, 453, 512 },   // a state saved before any editor was shown
        { 578, 0.0f, 512, 578 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.savedHeight);
        MarrowtideAudioProcessor source;
        source.uiHeight = c.savedHeight;
        source.setParameterValue ("toggleSize", c.toggleSize);
        juce::MemoryBlock state;
        source.getStateInformation (state);

        processor.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);

        // The panel's next tick keeps that height.
        e.content->timerCallback();
        EXPECT_EQ (e.getWidth(), c.width);
        EXPECT_EQ (e.getHeight(), c.height);
        EXPECT_EQ (e.content->getWidth(), c.toggleSize == 0.0f ? 512 : 1024);
    }
}

TEST_F (EditorSizing, StateRestoreSizesTheEditorByItsAspectRatioWithinItsLimits)
{
    struct Case { const char* xml; int width, height; };
    const Case cases[] {
        { "<MARROWTIDEVERSION uiHeight=\"400\" toggleSize=\"1\"/>", 708, 400 },  // 400 x 1024/578, truncated
        { "<MARROWTIDEVERSION uiHeight=\"0\" toggleSize=\"0\"/>", 453, 512 },    // no height saved: 512
        { "<MARROWTIDEVERSION toggleSize=\"1\"/>", 907, 512 },
        // A damaged height stays within the editor's resize limits.
        { "<MARROWTIDEVERSION uiHeight=\"100000\" toggleSize=\"0\"/>", 512, 578 },
        { "<MARROWTIDEVERSION uiHeight=\"-40\" toggleSize=\"1\"/>", 566, 320 },
    };

    auto& e = openEditor();

    for (const auto& c : cases)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (juce::String (c.xml)), block);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (e.getWidth(), c.width) << c.xml;
        EXPECT_EQ (e.getHeight(), c.height) << c.xml;
    }
}

/*
 * Hosts one EditorMain drawn in the background's design pixels and scales it as a whole to the
 * window's width. The processor's size divisor sets the content's width and the fixed aspect
 * ratio; resized re-reads it each time, so the constrainer follows a divisor change, and it writes
 * a visible window's height back to the processor.
 */
#include "PluginEditor.h"

#include "EditorConnection.h"

namespace
{
    constexpr int defaultHeight = 512;
    constexpr int minimumSize = 320;
}

MarrowtideAudioProcessorEditor::MarrowtideAudioProcessorEditor (EditorConnection& p)
    : juce::AudioProcessorEditor (p.getAudioProcessor()), audioProcessor (p)
{
    content = std::make_unique<EditorMain> (p);
    content->onSizeDivisorChanged = [this] { followSizeDivisor(); };

    const int bgW = content->background.getWidth();
    const int bgH = content->background.getHeight();

    // Set only here: the size toggle changes the ratio, never the limits.
    setResizeLimits (minimumSize, minimumSize, bgW, bgH);

    // With a divisor of 2, a 1024-pixel background gives 512-pixel-wide content, the left half.
    content->setSize (bgW / (int) audioProcessor.getSizeDivisor(), bgH);

    content->aspectRatio = content->computeAspectRatio (audioProcessor.getSizeDivisor());
    getConstrainer()->setFixedAspectRatio (content->aspectRatio);

    setSizeForHeight (audioProcessor.getUiHeight());

    setResizable (true, true);
    addAndMakeVisible (*content);
    // setSize calls resized only when the size changes, so this call sets the scale even when the
    // first size already matched.
    resized();
}

MarrowtideAudioProcessorEditor::~MarrowtideAudioProcessorEditor()
{
    content.reset();
}

void MarrowtideAudioProcessorEditor::setSizeForHeight (int h)
{
    const float a = content->computeAspectRatio (audioProcessor.getSizeDivisor());
    content->aspectRatio = a;

    if (h == 0)
        h = defaultHeight;

    // The remembered height comes from a saved state, which may be damaged.
    h = juce::jlimit (getConstrainer()->getMinimumHeight(), getConstrainer()->getMaximumHeight(), h);

    // The width is truncated: a ratio of 1.5 at height 512 gives 768.
    setSize ((int) ((float) h * a), h);
}

void MarrowtideAudioProcessorEditor::followSizeDivisor()
{
    // The height stays; the width follows the panel's new ratio.
    if (content->isVisible())
    {
        const int h = getHeight();
        setSize ((int) (content->aspectRatio * (float) h), h);
        repaint();
    }

    resized();
}

void MarrowtideAudioProcessorEditor::applyRestoredHeight (int height)
{
    setSizeForHeight (height);
}

void MarrowtideAudioProcessorEditor::resized()
{
    if (content == nullptr)
        return;

    const float d = audioProcessor.getSizeDivisor();
    content->aspectRatio = content->computeAspectRatio (d);
    getConstrainer()->setFixedAspectRatio (content->aspectRatio);

    const auto r = getLocalBounds();
    // A 768-pixel window with divisor 2 and a 1024-pixel background scales by 1.5, so the left 512
    // design pixels fill it.
    const float s = (float) r.getWidth() * d / (float) content->background.getWidth();
    content->setTransform (juce::AffineTransform::scale (s));

    // Only a size the user can see is worth restoring.
    if (isVisible())
        audioProcessor.setUiHeight (r.getHeight());
}

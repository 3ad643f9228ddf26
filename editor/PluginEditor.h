#pragma once

#include "EditorMain.h"
#include "RestoredEditorSize.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

class EditorConnection;

/** The plug-in's window. It holds one EditorMain laid out in the fixed design
    pixels of the background image and scales it as a whole to the window's
    width; the window keeps a fixed aspect ratio, which shows either the left
    half of the panel (main wheel alone) or all of it. The height is kept in the
    processor's uiHeight so that a reopened editor or a restored project comes
    back at the same size. Message thread only.
*/
class MarrowtideAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public RestoredEditorSize
{
public:
    explicit MarrowtideAudioProcessorEditor (EditorConnection&);
    ~MarrowtideAudioProcessorEditor() override;

    void resized() override;

    /** Sizes the window as on first opening: height h, or 512 when h is 0,
        and the width of the current size divisor's aspect ratio, which the
        panel stores. The constructor and the processor's state restore use it. */
    void setSizeForHeight (int h);

    /** After a state restore; the processor calls it on the message thread. */
    void applyRestoredHeight (int height) override;

    std::unique_ptr<EditorMain> content;
    EditorConnection& audioProcessor;

private:
    /** The panel took a new size divisor: a shown window keeps its height and
        takes the panel's new aspect ratio, and the panel is scaled afresh. */
    void followSizeDivisor();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarrowtideAudioProcessorEditor)
};

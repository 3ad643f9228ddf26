// Renders the whole editor at its default size, with the main wheel alone and
// with both wheels, into PNG files next to the test binary (screenshots/), and
// checks that the moving parts and the texts are actually drawn over the
// artwork. The images in docs/ are copies of these files.
#include "EditorFixture.h"

#include "BinaryData.h"

namespace
{
    juce::File screenshotDir()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                   .getSiblingFile ("screenshots");
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }

    /** How many pixels in the area (design pixels) differ clearly from the artwork. */
    int changedPixels (const juce::Image& panelPicture, const juce::Image& artwork, juce::Rectangle<int> area)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto a = panelPicture.getPixelAt (x, y);
                const auto b = artwork.getPixelAt (x, y);
                const int diff = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                                 + std::abs (a.getBlue() - b.getBlue());
                count += diff > 60 ? 1 : 0;
            }
        return count;
    }
}

class Screenshot : public EditorFixture
{
protected:
    /** Opens the editor as a host shows it and lets every widget take its first reading. */
    juce::Image render (float toggleSize)
    {
        setParameter ("toggleSize", toggleSize);
        auto& e = openEditor();
        e.setVisible (true);
        auto& p = panel();
        // 1.5 s of ticks: the window has sized itself and the read-out of the
        // knobs' first report has gone, as a user sees the editor settled.
        for (int tick = 0; tick < 25; ++tick)
            p.timerCallback();
        p.mainFollow.timerCallback();
        p.timbreFollow.timerCallback();
        return e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
    }

    /** The panel alone at its design size, to compare with the background image. */
    juce::Image renderPanel()
    {
        auto& p = panel();
        const auto saved = p.getTransform();
        p.setTransform ({});
        auto image = p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);
        p.setTransform (saved);
        return image;
    }

    juce::Image artwork = juce::ImageCache::getFromMemory (BinaryData::background_png,
                                                           BinaryData::background_pngSize);
};

TEST_F (Screenshot, MainWheelAloneAtTheDefaultSize)
{
    const auto image = render (0.0f);
    EXPECT_EQ (image.getWidth(), 453);
    EXPECT_EQ (image.getHeight(), 512);
    ASSERT_TRUE (screenshotDir().createDirectory());
    EXPECT_TRUE (writePng (image, screenshotDir().getChildFile ("editor-pitch.png")));

    const auto picture = renderPanel();
    ASSERT_EQ (picture.getWidth(), 512);
    // The puck at the top of the wheel, the knob bars, and the texts drawn over the artwork.
    EXPECT_GT (changedPixels (picture, artwork, { 230, 66, 55, 60 }), 200);         // puck
    EXPECT_GT (changedPixels (picture, artwork, { 119, 430, 10, 25 }), 20);         // gravity bar
    EXPECT_GT (changedPixels (picture, artwork, { 416, 22, 74, 50 }), 40);          // "On"
    EXPECT_GT (changedPixels (picture, artwork, { 24, 22, 74, 50 }), 40);           // "12"
    EXPECT_GT (changedPixels (picture, artwork, { 12, 515, 63, 48 }), 20);          // "Single"
}

TEST_F (Screenshot, BothWheelsAtTheDefaultSize)
{
    const auto image = render (1.0f);
    EXPECT_EQ (image.getWidth(), 907);
    EXPECT_EQ (image.getHeight(), 512);
    ASSERT_TRUE (screenshotDir().createDirectory());
    EXPECT_TRUE (writePng (image, screenshotDir().getChildFile ("editor-both.png")));

    // The panel at its design size too, for checking the artwork's alignment.
    const auto picture = renderPanel();
    ASSERT_EQ (picture.getWidth(), 1024);
    EXPECT_TRUE (writePng (picture, screenshotDir().getChildFile ("panel-design-size.png")));
    EXPECT_GT (changedPixels (picture, artwork, { 742, 66, 55, 60 }), 200);         // timbre puck
    EXPECT_GT (changedPixels (picture, artwork, { 928, 22, 74, 50 }), 40);          // "On"
    EXPECT_GT (changedPixels (picture, artwork, { 536, 22, 74, 50 }), 40);          // "12"
    EXPECT_GT (changedPixels (picture, artwork, { 631, 430, 10, 25 }), 20);         // timbre gravity bar
}

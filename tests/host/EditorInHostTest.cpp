// The plug-in's editor opened through the VST3 host under a (virtual) X
// display: shown in a window, resized by the host, resized by its own size
// toggle, closed, and the instance deleted. It runs in a child process so that
// what JUCE's leak detectors print when the plug-in's module unloads (and when
// the host side shuts down) can be read and judged.

#include "ChildRun.h"
#include "HostedPlugin.h"
#include "ScreenCapture.h"
#include <gtest/gtest.h>
#include <iostream>

namespace
{
    ChildRun runThisExecutableWith (const char* option)
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        return runChild ({ self.getFullPathName(), option });
    }

    /** Where the editor check leaves its screenshots of the Windows editor
        (docs/ keeps copies of them). */
    juce::File screenshotFile (const char* name)
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                   .getSiblingFile ("screenshots")
                   .getChildFile (name);
    }

    /** The editor as it shows on the screen, saved as a PNG; false when the
        screen cannot be read here. */
    bool saveScreenshot (juce::Component& editor, const char* name)
    {
        const auto scale = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor.getScreenBounds())->scale;
        auto* peer = editor.getPeer();
        if (peer == nullptr)
            return false;
        auto picture = captureScreenArea (peer->getNativeHandle(),
                                          (editor.getScreenBounds().toDouble() * scale).toNearestInt());
        if (! picture.isValid())
            return false;

        const auto file = screenshotFile (name);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (picture, out);
    }

   #if JUCE_WINDOWS
    constexpr bool screenshotsTaken = true;
   #else
    constexpr bool screenshotsTaken = false;
   #endif

    constexpr const char* leakReport = "Leaked objects detected";
    constexpr const char* passed = "EDITOR CHECK PASSED";
}

namespace hosted
{
    int runEditorInHostChild()
    {
        auto fail = [] (const juce::String& why)
        {
            std::cout << "EDITOR CHECK FAILED: " << why << std::endl;
            return 1;
        };

        auto instance = create (44100.0, 512);
        if (instance == nullptr)
            return fail ("no instance");
        run (*instance, hosted::buffer (signals::sine (440.0, 44100.0, 8192)));

        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
            if (editor == nullptr)
                return fail ("no editor");

            juce::DocumentWindow window ("Host", juce::Colours::black, 0);
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);
            pumpUntil ([&] { return editor->isShowing() && editor->getWidth() > 0; });
            pump (300);

            const int width = editor->getWidth(), height = editor->getHeight();
            std::cout << "opened at " << width << " x " << height << std::endl;
            if (width <= 0 || height <= 0)
                return fail ("the editor has no size");
            if (screenshotsTaken && ! saveScreenshot (*editor, "editor-windows-pitch.png"))
                return fail ("could not read the editor back from the screen");

            // The host makes the window taller: the editor follows, keeping its shape.
            const int tallerHeight = height + height / 4;
            editor->setSize (width * tallerHeight / height, tallerHeight);
            pump (300);
            std::cout << "after the host's resize " << editor->getWidth() << " x " << editor->getHeight() << std::endl;
            if (editor->getHeight() <= height)
                return fail ("the editor did not take the host's larger size");
            const double shape = width / (double) height;
            if (std::abs (editor->getWidth() / (double) editor->getHeight() - shape) > 0.01)
                return fail ("the host's resize changed the editor's shape");

            // Both wheels shown: the plug-in widens its own view about twice.
            const int singleWidth = editor->getWidth(), singleHeight = editor->getHeight();
            set (*instance, "Toggle Size", 1.0f);
            pumpUntil ([&] { return editor->getWidth() > singleWidth * 3 / 2; });
            pump (200);
            std::cout << "with both wheels " << editor->getWidth() << " x " << editor->getHeight() << std::endl;
            if (editor->getWidth() <= singleWidth * 3 / 2 || std::abs (editor->getHeight() - singleHeight) > 2)
                return fail ("the size toggle did not widen the editor at the same height");
            if (screenshotsTaken)
            {
                // The host's window follows the wider view; let it settle and repaint first.
                pumpUntil ([&] { return window.getContentComponent()->getWidth() == editor->getWidth(); });
                pump (500);
                if (! saveScreenshot (*editor, "editor-windows-both.png"))
                    return fail ("could not read the editor back from the screen");
            }

            set (*instance, "Toggle Size", 0.0f);
            pumpUntil ([&] { return editor->getWidth() < singleWidth * 5 / 4; });
            pump (200);
            std::cout << "back to one wheel " << editor->getWidth() << " x " << editor->getHeight() << std::endl;
            if (std::abs (editor->getWidth() - singleWidth) > 2)
                return fail ("the size toggle did not return to the one-wheel width");

            window.clearContentComponent();
            editor.reset();
            pump (200);
        }

        run (*instance, hosted::buffer (signals::sine (440.0, 44100.0, 2048)));
        instance.reset();
        pump (100);
        std::cout << passed << std::endl;
        return 0;
    }

    int runLeakOnPurposeChild()
    {
        // Left alive on purpose, so the leak detector has something to report.
        new juce::MidiMessageSequence();
        std::cout << "left one object alive" << std::endl;
        return 0;
    }
}

TEST (EditorInHost, OpensResizesTogglesAndClosesWithoutCrashOrLeak)
{
    if (! hosted::haveDisplay())
        GTEST_SKIP() << "needs an X display: run under xvfb-run";

    const auto run = runThisExecutableWith (hosted::editorChildOption);
    EXPECT_EQ (run.exitCode, 0u) << run.output;
    EXPECT_TRUE (run.output.contains (passed)) << run.output;
    EXPECT_FALSE (run.output.contains (leakReport)) << run.output;

    // What the screen showed while the editor was open: its artwork, drawn.
    if (screenshotsTaken)
    {
        for (auto* name : { "editor-windows-pitch.png", "editor-windows-both.png" })
            EXPECT_TRUE (looksLikeAPicture (juce::ImageFileFormat::loadFrom (screenshotFile (name))))
                << name << " is blank or missing";
    }
}

TEST (EditorInHost, AnEmptyWindowDoesNotPassForAPicture)
{
    juce::Image empty (juce::Image::RGB, 200, 100, true);
    EXPECT_FALSE (looksLikeAPicture (empty));
    EXPECT_FALSE (looksLikeAPicture ({}));

    // Mostly one colour, as a window whose content failed to draw over its background.
    juce::Image mostlyBlank (juce::Image::RGB, 200, 100, true);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 40; ++y)
            mostlyBlank.setPixelAt (x, y, juce::Colour ((juce::uint8) x, (juce::uint8) y, (juce::uint8) (x ^ y)));
    EXPECT_FALSE (looksLikeAPicture (mostlyBlank));

    juce::Image picture (juce::Image::RGB, 200, 100, false);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) x, (juce::uint8) (y * 2), (juce::uint8) (x ^ y)));
    EXPECT_TRUE (looksLikeAPicture (picture));
}

TEST (EditorInHost, LeakReportsOfAChildReachTheTest)
{
   #if ! JUCE_CHECK_MEMORY_LEAKS
    GTEST_SKIP() << "JUCE's leak detector is off in this build (configure with -DMARROWTIDE_DEBUG_CHECKS=ON)";
   #endif
    const auto run = runThisExecutableWith (hosted::leakChildOption);
    EXPECT_TRUE (run.output.contains ("left one object alive")) << run.output;
    EXPECT_TRUE (run.output.contains (leakReport)) << run.output;
}

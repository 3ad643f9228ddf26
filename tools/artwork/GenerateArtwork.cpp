// Draws the editor's pictures and writes its key shapes.
//
//   marrowtide_artwork <resources dir> [--check <file.png>]
//
// Reads <resources dir>/scifi2k2.ttf for the printed labels and (re)writes
// background.png, followWheel.png, Puck.png, LED_green.png and the six
// Key*.svg files there. --check also writes the panel with every control's
// bounds outlined, and beside it (<file>-preview.png) the panel with the
// widgets' drawing imitated, for checking alignment and looks by eye.

#include "ArtworkKit.h"
#include "KeyShapes.h"
#include "PanelArtwork.h"
#include "SmallArtwork.h"

#include <iostream>

namespace
{
bool write (const juce::Image& image, const juce::File& file)
{
    if (artwork::writePng (image, file))
    {
        std::cout << "wrote " << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
        return true;
    }
    std::cerr << "cannot write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2 && ! (argc == 4 && juce::String (argv[2]) == "--check"))
    {
        std::cerr << "usage: marrowtide_artwork <resources dir> [--check <file.png>]\n";
        return 2;
    }

    const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::MemoryBlock fontData;
    if (! dir.getChildFile ("scifi2k2.ttf").loadFileAsData (fontData) || fontData.getSize() == 0)
    {
        std::cerr << "cannot read " << dir.getChildFile ("scifi2k2.ttf").getFullPathName() << "\n";
        return 1;
    }
    auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    if (typeface == nullptr)
    {
        std::cerr << "scifi2k2.ttf is not a usable font\n";
        return 1;
    }
    artwork::setLabelTypeface (typeface);

    bool ok = true;
    for (auto& shape : artwork::keyShapes())
    {
        const auto file = dir.getChildFile (shape.fileName);
        ok = file.replaceWithText (artwork::toSvg (shape), false, false, "\n") && ok;
        std::cout << "wrote " << file.getFullPathName() << "\n";
    }

    const auto panel = artwork::drawPanel();
    const auto dial = artwork::drawFollowDial();
    const auto puck = artwork::drawPuck();
    const auto led = artwork::drawGreenLed();
    ok = write (panel, dir.getChildFile ("background.png")) && ok;
    ok = write (dial, dir.getChildFile ("followWheel.png")) && ok;
    ok = write (puck, dir.getChildFile ("Puck.png")) && ok;
    ok = write (led, dir.getChildFile ("LED_green.png")) && ok;

    if (argc == 4)
    {
        const auto check = juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]);
        ok = write (artwork::drawPanelCheck (panel), check) && ok;
        ok = write (artwork::drawPanelPreview (panel, dial, puck, led),
                    check.getSiblingFile (check.getFileNameWithoutExtension() + "-preview.png")) && ok;
    }

    artwork::setLabelTypeface (nullptr);
    return ok ? 0 : 1;
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

/** A software renderer that also keeps a list of what was drawn: filled paths
    and rectangles with their transforms and colours, images with their
    transforms, and glyphs (JUCE's FreeType typefaces number glyphs by their
    characters). Texts drawn after separate colour changes form separate runs,
    (or opacity changes) so the tests can read back "what text, where, in which colour" alongside
    the pixels. Works headless: it draws into an Image. */
class RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    enum class Kind { path, rect, image, glyph };

    struct Op
    {
        Kind kind;
        juce::Path path;                  // path (rectangles are stored as paths too)
        juce::AffineTransform transform;  // path, image and glyph transforms
        juce::Colour colour;              // fill colour with the current opacity applied
        float opacity = 1.0f;
        juce::Image image;
        juce::juce_wchar character = 0;
        juce::Font font;
        int run = 0;                      // colour changes start a new run
    };

    explicit RecordingRenderer (const juce::Image& target)
        : juce::LowLevelGraphicsSoftwareRenderer (target)
    {
        states.push_back ({});
    }

    void setFill (const juce::FillType& f) override
    {
        states.back().colour = f.colour;
        run = ++runCounter;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (f);
    }

    void setOpacity (float o) override
    {
        states.back().opacity = o;
        states.back().colour = states.back().colour.withAlpha (o);
        run = ++runCounter;
        juce::LowLevelGraphicsSoftwareRenderer::setOpacity (o);
    }

    void saveState() override    { states.push_back (states.back()); juce::LowLevelGraphicsSoftwareRenderer::saveState(); }
    void restoreState() override { if (states.size() > 1) states.pop_back(); juce::LowLevelGraphicsSoftwareRenderer::restoreState(); }

    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        addRect (r.toFloat());
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        addRect (r);
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }

    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        Op op { Kind::path };
        op.path = p;
        op.transform = t;
        add (op);
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (p, t);
    }

    void drawImage (const juce::Image& im, const juce::AffineTransform& t) override
    {
        Op op { Kind::image };
        op.image = im;
        op.transform = t;
        add (op);
        juce::LowLevelGraphicsSoftwareRenderer::drawImage (im, t);
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        Op op { Kind::glyph };
        op.character = (juce::juce_wchar) glyphNumber;
        op.transform = t;
        op.font = getFont();
        add (op);
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
    }

    std::vector<Op> ofKind (Kind k) const
    {
        std::vector<Op> result;
        for (auto& op : ops)
            if (op.kind == k)
                result.push_back (op);
        return result;
    }

    /** The glyphs grouped into texts, one per colour run, in drawing order. */
    juce::StringArray texts() const
    {
        juce::StringArray result;
        int lastRun = -1;

        for (auto& op : ops)
        {
            if (op.kind != Kind::glyph)
                continue;

            if (op.run != lastRun)
                result.add ({});

            result.getReference (result.size() - 1) += juce::String::charToString (op.character);
            lastRun = op.run;
        }

        return result;
    }

    std::vector<Op> ops;

private:
    struct State { juce::Colour colour; float opacity = 1.0f; };

    void add (Op op)
    {
        op.colour = states.back().colour;
        op.opacity = states.back().opacity;
        op.run = run;
        ops.push_back (op);
    }

    void addRect (juce::Rectangle<float> r)
    {
        Op op { Kind::rect };
        op.path.addRectangle (r);
        add (op);
    }

    std::vector<State> states;
    int run = 0, runCounter = 0;
};

/** Fraction of `image`'s pixels inside `area` that satisfy `pred`. */
template <typename Pred>
inline float fractionOfPixels (const juce::Image& image, juce::Rectangle<int> area, Pred pred)
{
    area = area.getIntersection (image.getBounds());
    int hits = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pred (image.getPixelAt (x, y)))
                ++hits;

    return area.isEmpty() ? 0.0f : (float) hits / (float) (area.getWidth() * area.getHeight());
}

/** Writes `image` as a PNG beside the test binary, for a look at a render. */
inline void savePng (const juce::Image& image, const juce::String& name)
{
    auto file = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                    .getParentDirectory().getChildFile ("renders").getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

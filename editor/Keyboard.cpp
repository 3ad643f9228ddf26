#include "Keyboard.h"
#include "BinaryData.h"
#include "EditorConnection.h"

namespace
{
    std::unique_ptr<juce::Drawable> makeShape (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }

    // One octave of white keys, C to B: the shape (index into drawables) and
    // how many semitones on the next white key lies.
    struct WhiteKey { int shape; int step; };
    constexpr WhiteKey whiteKeys[7] { { 0, 2 }, { 1, 2 }, { 2, 1 }, { 0, 2 }, { 3, 2 }, { 4, 2 }, { 2, 1 } };

    // One octave of black keys, C# to A#: semitones to the next black key and
    // the gap to its left edge in units of a 168th of the strip's width.
    struct BlackKey { int step; int gap; };
    constexpr BlackKey blackKeys[5] { { 2, 8 }, { 3, 10 }, { 2, 7 }, { 2, 7 }, { 3, 10 } };

    constexpr int sharpShape = 5;
}

Keyboard::Keyboard()
    : keyC (makeShape (BinaryData::KeyC_svg, BinaryData::KeyC_svgSize)),
      keyD (makeShape (BinaryData::KeyD_svg, BinaryData::KeyD_svgSize)),
      keyE (makeShape (BinaryData::KeyE_svg, BinaryData::KeyE_svgSize)),
      keyG (makeShape (BinaryData::KeyG_svg, BinaryData::KeyG_svgSize)),
      keyA (makeShape (BinaryData::KeyA_svg, BinaryData::KeyA_svgSize)),
      keySharp (makeShape (BinaryData::KeySharp_svg, BinaryData::KeySharp_svgSize))
{
    drawables.add (keyC.get(), keyD.get(), keyE.get(), keyG.get(), keyA.get(), keySharp.get());
}

Keyboard::~Keyboard()
{
    drawables.clear();
    keySharp.reset();
    keyA.reset();
    keyG.reset();
    keyE.reset();
    keyD.reset();
    keyC.reset();
}

void Keyboard::paint (juce::Graphics& g)
{
    if (processor == nullptr)
        return;

    const auto bounds = getLocalBounds().toFloat();
    const auto x0 = bounds.getX();
    const auto y0 = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    auto drawKey = [&] (int shapeIndex, juce::Rectangle<float> keyArea)
    {
        // A shape that failed to parse leaves its keys dark rather than failing the paint.
        if (auto* shape = drawables[shapeIndex])
        {
            shape->setTransformToFit (keyArea, juce::RectanglePlacement::stretchToFit);
            shape->draw (g, 1.0f);
        }
    };

    // Offsets are summed key by key in single precision, unrounded, so the
    // keys land on the background's key art at any size.
    {
        int n = 0, k = 0;
        float s = 0.0f;

        while (n < EditorConnection::shownKeys)
        {
            if (processor->isKeyDown (n))
                drawKey (whiteKeys[k].shape, { x0 + s, y0, w / 32.0f, h });

            n += whiteKeys[k].step;
            k = (k + 1) % 7;
            s += w / 28.0f;
        }
    }

    // Black keys after every white key, so that they lie on top.
    {
        int n = 1, k = 0;
        float s = w / 56.0f;

        while (n < EditorConnection::shownKeys)
        {
            if (processor->isKeyDown (n))
                drawKey (sharpShape, { x0 + s, y0, w / 56.0f, h * 20.0f / 33.0f });

            n += blackKeys[k].step;
            s += (float) blackKeys[k].gap * (w / 168.0f);
            k = (k + 1) % 5;
        }
    }
}

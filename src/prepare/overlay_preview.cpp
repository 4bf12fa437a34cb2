#include "prepare/overlay_preview.h"

#include "prepare/column_progress.h"
#include "prepare/kernels.h"

#include <algorithm>

namespace quilbrix {

namespace {

// The part of the extent where a preview writes, and the part of that where
// the background can be read: positions outside the full plane are dropped,
// positions outside the background read InvalidColour.
struct Clip {
    int fullWidth, fullHeight;
    int backgroundWidth, backgroundHeight;
};

Clip clipFor(const Surface& sprite, const Surface& background, const Surface& full)
{
    Clip clip {};
    clip.fullWidth = std::min(sprite.width(), full.width());
    clip.fullHeight = std::min(sprite.height(), full.height());
    clip.backgroundWidth = std::min(clip.fullWidth, background.width());
    clip.backgroundHeight = std::min(clip.fullHeight, background.height());
    return clip;
}

// Walks the extent row by row; paint(fullRow, spriteRow, backgroundRow or
// nullptr, first, last) paints the columns [first, last) of one row where
// the full plane lies, backgroundRow being given where the background lies
// too.
template <typename Paint>
void walkPreview(const Surface& sprite, const Surface& background, Surface& full, Gauge& gauge, Paint paint)
{
    assert(&full != &sprite && &full != &background);
    const Clip clip = clipFor(sprite, background, full);
    walkRowsShowingColumns(sprite.width(), sprite.height(), gauge, [&](int first, int last) {
        for (int y = first; y < std::min(last, clip.fullHeight); ++y) {
            Colour* out = full.row(y);
            const Colour* s = sprite.row(y);
            if (y < clip.backgroundHeight) {
                paint(out, s, background.row(y), 0, clip.backgroundWidth);
                paint(out, s, nullptr, clip.backgroundWidth, clip.fullWidth);
            } else {
                paint(out, s, nullptr, 0, clip.fullWidth);
            }
        }
    });
    gauge.setProgress(0);
}

// Paints columns [first, last) of a row in a calculator's screen colours or
// in true colours, `g` being the background's row where it lies, or
// nullptr, with the kernels of the level in force when it was made.
struct CalculatorPainter {
    decltype(PrepareKernels::paintBlackMask) kernel;
    ScreenColours screen;

    void operator()(Colour* out, const Colour* s, const Colour* g, int first, int last) const
    {
        kernel(out, s, g, first, last, screen);
    }
};

struct TrueColourPainter {
    decltype(PrepareKernels::paintTrueColours) kernel;
    Colour maskGrey;

    void operator()(Colour* out, const Colour* s, const Colour* g, int first, int last) const
    {
        kernel(out, s, g, first, last, maskGrey);
    }
};

CalculatorPainter calculatorPainter(MaskChoice mask, const Palette& palette)
{
    const PrepareKernels& kernels = prepareKernels();
    return CalculatorPainter { mask == MaskChoice::Black ? kernels.paintBlackMask : kernels.paintWhiteMask,
        ScreenColours { palette.black, palette.darkGrey, palette.lightGrey, palette.white } };
}

} // namespace

void previewTrueColours(
    const Surface& sprite, const Surface& background, Surface& full, MaskChoice mask, Gauge& gauge)
{
    walkPreview(
        sprite, background, full, gauge, TrueColourPainter { prepareKernels().paintTrueColours, maskColour(mask) });
}

void previewOnCalculator(const Surface& sprite, const Surface& background, Surface& full, MaskChoice mask,
    const Palette& palette, Gauge& gauge)
{
    walkPreview(sprite, background, full, gauge, calculatorPainter(mask, palette));
}

void previewTrueColoursRow(
    const Colour* sprite, const Colour* background, Colour* full, int width, MaskChoice mask)
{
    prepareKernels().paintTrueColours(full, sprite, background, 0, width, maskColour(mask));
}

void previewOnCalculatorRow(const Colour* sprite, const Colour* background, Colour* full, int width,
    MaskChoice mask, const Palette& palette)
{
    calculatorPainter(mask, palette)(full, sprite, background, 0, width);
}

} // namespace quilbrix

#include "prepare/overlay_preview.h"

#include "base/vector_level.h"
#include "prepare/column_progress.h"
#include "prepare/select_mask.h"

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
        runVectorised([&] {
            // A copy the loops can keep in registers.
            const Paint painter = paint;
            for (int y = first; y < std::min(last, clip.fullHeight); ++y) {
                Colour* out = full.row(y);
                const Colour* s = sprite.row(y);
                if (y < clip.backgroundHeight) {
                    painter(out, s, background.row(y), 0, clip.backgroundWidth);
                    painter(out, s, nullptr, clip.backgroundWidth, clip.fullWidth);
                } else {
                    painter(out, s, nullptr, 0, clip.fullWidth);
                }
            }
        });
    });
    gauge.setProgress(0);
}

// The screen colour of a grey, or `under` for any other colour. At most
// one of the tests holds, so the hits are combined with masks, which lets
// the compiler treat several pixels at once.
struct ScreenColours {
    Colour black, darkGrey, lightGrey, white;

    Colour background(Colour g, Colour under) const
    {
        const Colour b = selectMask(g == Black), d = selectMask(g == DarkGrey),
                     l = selectMask(g == LightGrey), w = selectMask(g == White);
        return (b & black) | (d & darkGrey) | (l & lightGrey) | (w & white) | (~(b | d | l | w) & under);
    }

    // The mask colour lets `under` show, like every colour outside the
    // four greys.
    template <MaskChoice Mask> Colour sprite(Colour s, Colour under) const
    {
        const Colour l = selectMask(s == LightGrey), d = selectMask(s == DarkGrey);
        const Colour o = Mask == MaskChoice::Black ? selectMask(s == White) : selectMask(s == Black);
        const Colour other = Mask == MaskChoice::Black ? white : black;
        return (l & lightGrey) | (d & darkGrey) | (o & other) | (~(l | d | o) & under);
    }
};

// Paints columns [first, last) of a row in a calculator's screen colours,
// `g` being the background's row where it lies, or nullptr.
template <MaskChoice Mask> struct CalculatorPainter {
    ScreenColours screen;

    void operator()(Colour* out, const Colour* s, const Colour* g, int first, int last) const
    {
        if (g != nullptr) {
            for (int x = first; x < last; ++x) {
                const Colour sv = s[x], gv = g[x], under = out[x];
                out[x] = screen.sprite<Mask>(sv, screen.background(gv, under));
            }
        } else {
            for (int x = first; x < last; ++x) {
                const Colour sv = s[x], under = out[x];
                out[x] = screen.sprite<Mask>(sv, under);
            }
        }
    }
};

// The same in true colours. The full plane stores each pixel as a write
// stores it: outside the background the InvalidColour read there becomes
// Black.
struct TrueColourPainter {
    Colour maskGrey;

    void operator()(Colour* out, const Colour* s, const Colour* g, int first, int last) const
    {
        if (g != nullptr) {
            for (int x = first; x < last; ++x) {
                const Colour sv = s[x], gv = g[x];
                out[x] = Surface::storable(sv != maskGrey ? sv : gv);
            }
        } else {
            for (int x = first; x < last; ++x) {
                const Colour sv = s[x];
                out[x] = sv != maskGrey ? Surface::storable(sv) : Black;
            }
        }
    }
};

// Calls `use` with the calculator painter of `mask` and `palette`.
template <class Use> void withCalculatorPainter(MaskChoice mask, const Palette& palette, Use&& use)
{
    const ScreenColours screen { palette.black, palette.darkGrey, palette.lightGrey, palette.white };
    if (mask == MaskChoice::Black)
        use(CalculatorPainter<MaskChoice::Black> { screen });
    else
        use(CalculatorPainter<MaskChoice::White> { screen });
}

} // namespace

void previewTrueColours(
    const Surface& sprite, const Surface& background, Surface& full, MaskChoice mask, Gauge& gauge)
{
    walkPreview(sprite, background, full, gauge, TrueColourPainter { maskColour(mask) });
}

void previewOnCalculator(const Surface& sprite, const Surface& background, Surface& full, MaskChoice mask,
    const Palette& palette, Gauge& gauge)
{
    withCalculatorPainter(
        mask, palette, [&](const auto& paint) { walkPreview(sprite, background, full, gauge, paint); });
}

void previewTrueColoursRow(
    const Colour* sprite, const Colour* background, Colour* full, int width, MaskChoice mask)
{
    const TrueColourPainter paint { maskColour(mask) };
    runVectorised([&] { paint(full, sprite, background, 0, width); });
}

void previewOnCalculatorRow(const Colour* sprite, const Colour* background, Colour* full, int width,
    MaskChoice mask, const Palette& palette)
{
    withCalculatorPainter(mask, palette,
        [&](const auto& paint) { runVectorised([&] { paint(full, sprite, background, 0, width); }); });
}

} // namespace quilbrix

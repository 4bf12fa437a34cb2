#pragma once

#include "state/level.h"
#include "state/surface.h"

#include <functional>
#include <memory>

namespace quilbrix {

// A picture control as the commands see it: a displayed size, and a surface
// that exists once a picture was loaded or the control was first touched.
//
// The displayed size and the surface size are apart: setting the size only
// changes how much of the surface is shown, from its top-left corner. The
// first call to surface() on a control without a picture creates a White
// surface of the control's current size, which keeps that size from then on.
class PictureControl {
public:
    PictureControl(int width, int height, bool autoSize)
        : width_(width)
        , height_(height)
        , autoSize_(autoSize)
    { }
    virtual ~PictureControl() = default;
    PictureControl(const PictureControl&) = delete;
    PictureControl& operator=(const PictureControl&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    void setSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }

    // Whether the control takes the size of each picture loaded into it.
    bool autoSize() const { return autoSize_; }

    bool hasPicture() const
    {
        settle();
        return surface_ != nullptr;
    }

    // The control's surface, created White at the current size if the
    // control holds none yet.
    Surface& surface()
    {
        settle();
        if (!surface_)
            surface_ = std::make_unique<Surface>(width_, height_, White);
        return *surface_;
    }

    // The surface if there is one, without creating it (for display).
    const Surface* picture() const
    {
        settle();
        return surface_.get();
    }

    // The surface if there is one, as it is: without the drawing a control
    // owes when looked at. For its size, or for the pixels a build wrote.
    const Surface* surfaceAsItIs() const { return surface_.get(); }

    // Replaces the control's surface by `picture`; a control with automatic
    // size takes the picture's size.
    void load(Surface picture)
    {
        surface_ = std::make_unique<Surface>(std::move(picture));
        replaced();
        if (autoSize_)
            setSize(surface_->width(), surface_->height());
    }

protected:
    // Brings the surface up to date before anybody looks at it: a control
    // that draws only when looked at does its drawing here.
    virtual void settle() const { }
    // Called when load() replaced the surface: drawing owed to the earlier
    // one is void.
    virtual void replaced() { }

    // The surface held, as it is, for changing.
    Surface* held() const { return surface_.get(); }
    // Holds `picture` as it is, the displayed size unchanged.
    void hold(Surface picture) { surface_ = std::make_unique<Surface>(std::move(picture)); }

private:
    int width_;
    int height_;
    bool autoSize_;
    // Mutable for settle(): drawing what is owed changes what is shown, not
    // what the control holds.
    mutable std::unique_ptr<Surface> surface_;
};

// The picture control of a map matrix. Only the build draws on its
// surface, and it records here how far its numbers reach, so that the next
// build clears just that part rather than the whole surface.
//
// The build does not draw at once: it leaves its drawing here, done the
// first time anybody looks at the matrix. Nobody looking (quilbrix-batch)
// costs nothing; a later build's drawing replaces one never done, since it
// repaints everything the earlier one would have.
struct MatrixControl : PictureControl {
    using PictureControl::PictureControl;
    int inkWidth = 0; // columns from the left that may hold numbers
    int inkHeight = 0; // rows from the top that may hold numbers

    void deferDrawing(std::function<void(MatrixControl&)> draw) { pending_ = std::move(draw); }
    bool drawingPending() const { return static_cast<bool>(pending_); }

protected:
    void settle() const override
    {
        if (!pending_)
            return;
        const auto draw = std::move(pending_);
        pending_ = nullptr;
        draw(const_cast<MatrixControl&>(*this));
    }

private:
    mutable std::function<void(MatrixControl&)> pending_;
};

// The picture control of a tile strip: the build stores its tiles side by
// side from the left edge, and everything else in the strip is White.
//
// A strip is 16368 × 32 pixels, 2 MB: painting it White at every build
// would cost more than the build of a small level, for a program that
// never shows it. So the White is owed: the build writes its tiles into a
// surface that is not painted, the control records which part the build
// wrote, and the rest is painted the first time anybody looks at the strip
// through surface() or picture(). The save reads the tiles through
// surfaceAsItIs(), which pays nothing: the pixels of the stored tiles are
// right there, the others are not to be read.
class StripControl : public PictureControl {
public:
    using PictureControl::PictureControl;

    // The surface for the build to store tiles in: the strip's surface, or,
    // when it has none yet, a new one of the control's current size whose
    // pixels are all owed White.
    Surface& tileSurface()
    {
        if (!held()) {
            hold(Surface(width(), height(), Unfilled {}));
            owesWhite_ = true;
            keptWidth_ = keptHeight_ = 0;
        }
        return *held();
    }

    // Records that the build wrote every pixel of x = 0..width-1,
    // y = 0..height-1 of tileSurface().
    void tilesWritten(int width, int height);

    // Shows the tiles of `bank` side by side from the left edge, stored in
    // tileSurface() the first time anybody looks at the strip. A bank
    // shown earlier and not looked at yet is stored now, so that the
    // strip, when looked at, reads as if each build had stored its tiles
    // at once.
    void showTiles(std::shared_ptr<const TileBank> bank);

protected:
    void settle() const override;
    void replaced() override
    {
        owesWhite_ = false;
        owedTiles_.reset();
    }

private:
    // Stores the owed bank's tiles, if any, but for the rectangle of
    // coveredWidth × coveredHeight pixels at the top-left corner.
    void storeOwedTiles(int coveredWidth, int coveredHeight) const;
    void recordWritten(int width, int height) const;

    // While owesWhite_, only x < keptWidth_, y < keptHeight_ hold pixels;
    // the rest is White still to be painted.
    mutable bool owesWhite_ = false;
    mutable int keptWidth_ = 0;
    mutable int keptHeight_ = 0;
    mutable std::shared_ptr<const TileBank> owedTiles_;
};

} // namespace quilbrix

#include "state/picture_control.h"

#include <algorithm>

namespace quilbrix {

void StripControl::tilesWritten(int width, int height)
{
    recordWritten(width, height);
}

void StripControl::recordWritten(int width, int height) const
{
    if (!owesWhite_)
        return;
    Surface& surface = *held();
    width = std::clamp(width, 0, surface.width());
    height = std::clamp(height, 0, surface.height());
    // The pixels kept are those of the earlier builds' tiles and of this
    // one's: two rectangles at the top-left corner. What lies in the box
    // around both but in neither is painted now, so that the pixels kept are
    // one rectangle again.
    if (keptWidth_ > width && height > keptHeight_)
        surface.fill(width, keptHeight_, keptWidth_, height);
    else if (width > keptWidth_ && keptHeight_ > height)
        surface.fill(keptWidth_, height, width, keptHeight_);
    keptWidth_ = std::max(keptWidth_, width);
    keptHeight_ = std::max(keptHeight_, height);
}

void StripControl::showTiles(std::shared_ptr<const TileBank> bank)
{
    tileSurface();
    // The owed bank's pixels that the new one covers would be stored only
    // to be stored over: a front end that builds again and again without
    // looking copies nothing.
    storeOwedTiles(bank->keptWidth(), bank->tileSize());
    owedTiles_ = std::move(bank);
}

void StripControl::storeOwedTiles(int coveredWidth, int coveredHeight) const
{
    if (!owedTiles_)
        return;
    const std::shared_ptr<const TileBank> bank = std::move(owedTiles_);
    owedTiles_.reset();
    Surface& surface = *held();
    const int width = std::min(bank->keptWidth(), surface.width());
    const int height = std::min(bank->tileSize(), surface.height());
    for (int y = 0; y < height; ++y) {
        const int from = y < coveredHeight ? std::min(coveredWidth, width) : 0;
        std::copy(bank->pixels().row(y) + from, bank->pixels().row(y) + width, surface.row(y) + from);
    }
    recordWritten(bank->keptWidth(), bank->tileSize());
}

void StripControl::settle() const
{
    storeOwedTiles(0, 0);
    if (!owesWhite_)
        return;
    owesWhite_ = false;
    Surface& surface = *held();
    surface.fill(keptWidth_, 0, surface.width(), keptHeight_);
    surface.fill(0, keptHeight_, surface.width(), surface.height());
}

} // namespace quilbrix

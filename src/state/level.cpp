#include "state/level.h"

#include "base/error.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <stdexcept>

namespace quilbrix {

Map createMap(int cols, int rows, int tileSize)
{
    assert(cols >= 0 && rows >= 0);
    const auto cells = static_cast<std::uint64_t>(cols) * static_cast<std::uint64_t>(rows);
    Map map;
    map.cols = cols;
    map.rows = rows;
    map.tileSize = tileSize;
    const auto outOfMemory = [&] {
        return Error("Mémoire insuffisante pour créer une carte de " + std::to_string(cols) + " x "
            + std::to_string(rows) + " cases");
    };
    if (cells > map.entries.max_size())
        throw outOfMemory();
    try {
        map.entries.assign(static_cast<std::size_t>(cells), 0);
    } catch (const std::bad_alloc&) {
        throw outOfMemory();
    } catch (const std::length_error&) {
        throw outOfMemory();
    }
    return map;
}

TileBank::TileBank(int tileSize, int width, int)
    : tileSize_(tileSize)
    , pixels_(width, tileSize, Unfilled {})
{
    assert(tileSize == 8 || tileSize == 16 || tileSize == 32);
}

namespace {

// The width of a build's bank: the cells' own when they fit in a strip,
// since they make no more tiles than they are, and the strip's otherwise.
int buildWidth(int tileSize, std::size_t cells)
{
    const std::size_t strip = StripWidth;
    return cells < strip / static_cast<std::size_t>(tileSize) ? static_cast<int>(cells) * tileSize : StripWidth;
}

} // namespace

TileBank::TileBank(int tileSize, std::size_t cells)
    : TileBank(tileSize, buildWidth(tileSize, cells), 0)
{ }

TileBank TileBank::withCapacity(int tileSize, int capacity)
{
    return TileBank(tileSize, capacity * tileSize, 0);
}

int TileBank::keptWidth() const
{
    return static_cast<int>(std::min<long long>(static_cast<long long>(count_) * tileSize_, pixels_.width()));
}

} // namespace quilbrix

// Feeds arbitrary level files to the decoding that --decode runs: the
// first bytes choose the tile size and the map's columns and rows, the rest
// is split into a map file and a tile file. Decoding must give a plane of
// exactly the map's cells in the four greys, or an Error; nothing else.
#include "base/error.h"
#include "export/level_decode.h"
#include "state/colour.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const int tileSize = 8 << (data[0] % 3);
    const int cols = data[1] % 24;
    const int rows = data[2] % 24;
    // The map file takes its share of what follows, byte 3 saying how much:
    // often exactly the cells' length, sometimes shorter or longer.
    const std::size_t rest = size - 4;
    const std::size_t wanted = 2 * static_cast<std::size_t>(cols) * rows;
    std::size_t mapLength = data[3] < 200 ? wanted : data[3] - 200;
    if (mapLength > rest)
        mapLength = rest;
    const std::vector<std::uint8_t> map(data + 4, data + 4 + mapLength);
    const std::vector<std::uint8_t> tiles(data + 4 + mapLength, data + size);
    try {
        const quilbrix::Surface plane = quilbrix::decodePlane(map, tiles, cols, rows, tileSize);
        if (plane.width() != cols * tileSize || plane.height() != rows * tileSize)
            std::abort();
        for (int y = 0; y < plane.height(); ++y)
            for (int x = 0; x < plane.width(); ++x) {
                const quilbrix::Colour c = plane.row(y)[x];
                if (c != quilbrix::Black && c != quilbrix::DarkGrey && c != quilbrix::LightGrey
                    && c != quilbrix::White)
                    std::abort();
            }
    } catch (const quilbrix::Error&) { }
    return 0;
}

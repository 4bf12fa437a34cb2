#include "export/level_decode.h"

#include "base/error.h"
#include "export/map_file.h"
#include "export/tile_file.h"
#include "state/map_entry.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <limits>
#include <string>

namespace quilbrix {

namespace {

std::string cellText(int c, int r)
{
    return "(" + std::to_string(c) + ", " + std::to_string(r) + ")";
}

} // namespace

PlaneFilesCheck checkPlaneFiles(const std::vector<std::uint8_t>& mapFile,
    const std::vector<std::uint8_t>& tileFile, int cols, int rows, int tileSize)
{
    assert(cols >= 0 && rows >= 0);
    assert(tileSize == 8 || tileSize == 16 || tileSize == 32);
    const std::size_t mapBytes = mapFileBytes(cols, rows);
    if (mapFile.size() != mapBytes)
        throw Error("Le fichier de carte fait " + std::to_string(mapFile.size())
            + " octets, alors qu'une carte de " + std::to_string(cols) + " x " + std::to_string(rows)
            + " cases en demande " + std::to_string(mapBytes));
    const std::size_t perTile = tileBytes(tileSize);
    if (tileFile.size() % perTile != 0)
        throw Error("Le fichier de tuiles fait " + std::to_string(tileFile.size())
            + " octets, ce qui n'est pas un nombre entier de tuiles de " + std::to_string(tileSize)
            + " pixels (" + std::to_string(perTile) + " octets chacune)");
    PlaneFilesCheck check;
    check.tiles = tileFile.size() / perTile;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const std::int32_t entry = mapFileEntry(mapFile, cols, c, r);
            if (!isValidEntry(entry, IndexLimit)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(entry));
                throw Error("La case " + cellText(c, r) + " de la carte porte l'entrée " + hex
                    + ", qui ne se lit pas comme un numéro de tuile et des drapeaux de miroir");
            }
            const auto index = static_cast<std::size_t>(entryIndex(entry));
            if (index >= check.tiles)
                throw Error("La case " + cellText(c, r) + " de la carte désigne la tuile "
                    + std::to_string(index) + ", mais le fichier de tuiles n'en contient que "
                    + std::to_string(check.tiles));
            check.named = std::max(check.named, index + 1);
        }
    return check;
}

Surface decodePlane(const std::vector<std::uint8_t>& mapFile, const std::vector<std::uint8_t>& tileFile,
    int cols, int rows, int tileSize)
{
    assert(static_cast<long long>(cols) * tileSize <= std::numeric_limits<int>::max());
    assert(static_cast<long long>(rows) * tileSize <= std::numeric_limits<int>::max());
    checkPlaneFiles(mapFile, tileFile, cols, rows, tileSize);
    return decodePlane(LevelPlane { ReadMapFile(mapFile, cols, rows, tileSize),
        std::make_shared<const TileBank>(ReadTileFile(tileFile, tileSize)) });
}

Surface decodePlane(const LevelPlane& level)
{
    const Map& map = level.map;
    const int tileSize = map.tileSize;
    Surface plane(map.cols * tileSize, map.rows * tileSize, White);
    if (map.cols == 0 || map.rows == 0)
        return plane;
    const TileBank& tiles = *level.tiles;
    const int last = tileSize - 1;
    for (int r = 0; r < map.rows; ++r) {
        for (int c = 0; c < map.cols; ++c) {
            const std::int32_t entry = map.at(c, r);
            const bool flipX = flipsHorizontally(entry);
            const bool flipY = flipsVertically(entry);
            const int index = entryIndex(entry);
            assert(index < tiles.capacity() && index < tiles.count());
            for (int py = 0; py < tileSize; ++py) {
                const Colour* source = tiles.rowOf(index, flipY ? last - py : py);
                Colour* target = plane.row(r * tileSize + py) + c * tileSize;
                for (int px = 0; px < tileSize; ++px)
                    target[px] = source[flipX ? last - px : px];
            }
        }
    }
    return plane;
}

} // namespace quilbrix

#include "batch/decode.h"

#include "base/error.h"
#include "base/input_file.h"
#include "export/file_name.h"
#include "export/level_decode.h"
#include "export/map_file.h"
#include "export/replace_file.h"
#include "export/save.h"
#include "export/tile_file.h"
#include "pictures/bmp.h"
#include "pictures/picture_file.h"
#include "state/map_entry.h"

#include <cassert>
#include <filesystem>
#include <system_error>

namespace quilbrix {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string quoted(const std::filesystem::path& path)
{
    return "« " + utf8Text(path) + " »";
}

struct PlaneFiles {
    const char* plane; // "le plan de sprites" or "l'arrière-plan", for messages
    std::filesystem::path map;
    std::filesystem::path tiles;
    PlaneSize size;
};

Surface decodeFiles(const PlaneFiles& files, int tileSize)
{
    const int cols = files.size.width / tileSize;
    const int rows = files.size.height / tileSize;

    // Both lengths are checked before a byte is read: a file named by
    // mistake may be of any size.
    const InputFile mapFile(files.map);
    const std::uintmax_t mapSize = mapFile.size();
    const std::size_t mapWanted = mapFileBytes(cols, rows);
    if (mapSize != mapWanted)
        throw Error("Le fichier de carte " + quoted(files.map) + " fait " + std::to_string(mapSize)
            + " octets, alors que " + files.plane + " de " + std::to_string(files.size.width) + " x "
            + std::to_string(files.size.height) + " pixels en tuiles de " + std::to_string(tileSize)
            + " pixels a " + std::to_string(cols) + " x " + std::to_string(rows) + " cases et en demande "
            + std::to_string(mapWanted) + " : il est trop " + (mapSize < mapWanted ? "court" : "long"));
    const InputFile tileFile(files.tiles);
    const std::uintmax_t tileSizeBytes = tileFile.size();
    const std::size_t mostTiles = tileFileBytes(IndexLimit, tileSize);
    if (tileSizeBytes > mostTiles)
        throw Error("Le fichier de tuiles " + quoted(files.tiles) + " fait " + std::to_string(tileSizeBytes)
            + " octets, plus que les " + std::to_string(mostTiles) + " octets de "
            + std::to_string(IndexLimit) + " tuiles de " + std::to_string(tileSize)
            + " pixels, le plus qu'une carte peut désigner");

    const Bytes map = mapFile.read(0, mapWanted);
    const Bytes tiles = tileFile.read(0, static_cast<std::size_t>(tileSizeBytes));
    if (map.size() != mapSize || tiles.size() != tileSizeBytes)
        throw Error(
            "Erreur de lecture du fichier " + utf8Text(map.size() != mapSize ? files.map : files.tiles));
    Surface plane;
    try {
        plane = decodePlane(map, tiles, cols, rows, tileSize);
    } catch (const Error& failure) {
        throw Error(std::string(failure.what()) + " (" + files.plane + ", fichiers " + quoted(files.map)
            + " et " + quoted(files.tiles) + ")");
    }

    // A save writes exactly the tiles its map names: every tile was made by
    // a cell that names it. Tiles that no cell names mean the tile file
    // does not belong with this map.
    std::size_t named = 0;
    for (std::size_t at = 0; at < map.size(); at += 2) {
        const unsigned entry = map[at] | (static_cast<unsigned>(map[at + 1]) << 8);
        named = std::max<std::size_t>(
            named, static_cast<std::size_t>(entryIndex(static_cast<std::int32_t>(entry))) + 1);
    }
    const std::size_t held = tiles.size() / tileBytes(tileSize);
    if (held > named)
        throw Error("Le fichier de tuiles " + quoted(files.tiles) + " contient " + std::to_string(held)
            + " tuiles, alors que la carte " + quoted(files.map) + " n'en désigne que "
            + std::to_string(named) + " : il est trop long pour elle");
    return plane;
}

} // namespace

std::array<std::string, 2> decodedFileNames(const std::string& baseName, const std::string& extension)
{
    return { baseName + "1.decoded." + extension, baseName + "2.decoded." + extension };
}

std::vector<std::string> decodeLevel(const std::string& baseName, const std::string& folder,
    const PlaneSize& spriteSize, const PlaneSize& backgroundSize, int tileSize, const std::string& extension)
{
    assert(tileSize == 8 || tileSize == 16 || tileSize == 32);

    const std::filesystem::path place = pathFromUtf8(folder);
    const std::array<std::string, 4> levelNames = levelFileNames(baseName);
    const std::array<std::string, 2> pictureNames = decodedFileNames(baseName, extension);
    // As the save does, a base name reads and writes only inside the folder.
    requireNamesInFolder(baseName, { pictureNames.begin(), pictureNames.end() }, place, "lus et écrits");

    const PlaneFiles planes[] = {
        { "le plan de sprites", place / pathFromUtf8(levelNames[0]), place / pathFromUtf8(levelNames[2]),
            spriteSize },
        { "l'arrière-plan", place / pathFromUtf8(levelNames[1]), place / pathFromUtf8(levelNames[3]),
            backgroundSize },
    };
    // A plane without a whole cell has its files checked (a save writes
    // them empty) and no picture: there is nothing to draw.
    std::vector<Bytes> pictures(2);
    for (std::size_t i = 0; i < 2; ++i) {
        const Surface plane = decodeFiles(planes[i], tileSize);
        if (plane.width() > 0 && plane.height() > 0)
            pictures[i] = encodePictureFile(plane, pictureNames[i]);
    }

    std::vector<std::string> written;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].empty())
            continue;
        const std::filesystem::path target = place / pathFromUtf8(pictureNames[i]);
        replaceFile(target, pictures[i]);
        written.push_back(folder.empty() ? pictureNames[i] : utf8Text(target));
    }
    return written;
}

} // namespace quilbrix

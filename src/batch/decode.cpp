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

using Bytes = std::vector<std::uint8_t>;

std::array<std::string, 2> decodedFileNames(const std::string& baseName, const std::string& extension)
{
    return { baseName + "1.decoded." + extension, baseName + "2.decoded." + extension };
}

std::vector<std::string> decodeLevel(const std::string& baseName, const std::string& folder,
    const PlaneSize& spriteSize, const PlaneSize& backgroundSize, int tileSize, const std::string& extension)
{
    assert(tileSize == 8 || tileSize == 16 || tileSize == 32);

    const std::filesystem::path place = pathFromUtf8(folder);
    const std::array<std::string, 2> pictureNames = decodedFileNames(baseName, extension);
    // As the save does, a base name reads and writes only inside the folder.
    requireNamesInFolder(baseName, { pictureNames.begin(), pictureNames.end() }, place, "lus et écrits");

    const SavedLevel level = readSavedLevel(place, baseName, spriteSize, backgroundSize, tileSize);
    // A plane without a whole cell has its files checked (a save writes
    // them empty) and no picture: there is nothing to draw.
    std::vector<Bytes> pictures;
    for (const SavedPlane* plane : { &level.sprite, &level.background })
        pictures.push_back(plane->picture.width() > 0 && plane->picture.height() > 0
                ? encodePictureFile(plane->picture, pictureNames[pictures.size()])
                : Bytes {});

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

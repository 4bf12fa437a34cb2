#include "export/save.h"

#include "base/error.h"
#include "base/system_reason.h"
#include "export/file_name.h"
#include "export/map_file.h"
#include "export/replace_file.h"
#include "export/tile_file.h"
#include "state/map_entry.h"
#include "state/plane_names.h"

#include <climits>
#include <new>
#include <system_error>
#include <vector>

namespace quilbrix {

namespace {

// What the save takes from one plane of the last build.
struct PlaneSource {
    const char* name; // "le plan de sprites" or "l'arrière-plan", for messages
    const std::optional<Map>& map;
    const StripControl& strip;
};

// A plane's map and count, checked so that its two files are sound.
struct CheckedPlane {
    const Map* map;
    const Surface* strip; // nullptr: the strip was never drawn on
    int count;
};

CheckedPlane checkPlane(const PlaneSource& plane, int count)
{
    if (!plane.map)
        throw Error(std::string("Il n'y a pas de carte pour ") + plane.name
            + " : lancez d'abord « Création Cartes + Sprites »" + NothingWritten);
    const Map& map = *plane.map;
    const int limit = tileLimit(map.tileSize);
    if (count > limit)
        throw Error(std::string("Trop de tuiles dans ") + plane.name + " : " + std::to_string(count)
            + " tuiles distinctes pour une limite de " + std::to_string(limit) + " en tuiles de "
            + std::to_string(map.tileSize) + " pixels" + NothingWritten);
    // Every entry must be an index below the count plus the two flags, or
    // the map file would send the game to a tile the tile file lacks.
    for (int r = 0; r < map.rows; ++r)
        for (int c = 0; c < map.cols; ++c) {
            const std::int32_t entry = map.at(c, r);
            if (!isValidEntry(entry, count))
                throw Error(std::string("Dans ") + plane.name + ", la case (" + std::to_string(c) + ", "
                    + std::to_string(r) + ") de la carte porte l'entrée " + std::to_string(entry)
                    + ", qui ne désigne aucune des tuiles comptées (" + std::to_string(count) + ")"
                    + NothingWritten);
        }
    return CheckedPlane { &map, plane.strip.surfaceAsItIs(), count };
}

std::vector<std::uint8_t> mapFile(const CheckedPlane& plane)
{
    std::vector<std::uint8_t> bytes;
    WriteMapFile(bytes, *plane.map);
    return bytes;
}

std::vector<std::uint8_t> tileFile(const CheckedPlane& plane)
{
    // A strip that was never drawn on reads as InvalidColour throughout,
    // like a surface of no pixels, and asking the control for its surface
    // would create one.
    static const Surface noPixels;
    std::vector<std::uint8_t> bytes;
    WriteTileFile(bytes, plane.strip ? *plane.strip : noPixels, plane.count, plane.map->tileSize);
    return bytes;
}

void checkTargets(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& targets)
{
    using std::filesystem::file_type;
    const std::filesystem::path shownFolder = folder.empty() ? std::filesystem::path(".") : folder;
    const auto refuse = [&](const std::filesystem::path& target, const std::string& reason) {
        return Error(
            "Impossible de créer le fichier « " + utf8Text(target) + " » : " + reason + NothingWritten);
    };

    std::error_code ec;
    const auto place = std::filesystem::status(shownFolder, ec);
    if (place.type() == file_type::not_found)
        throw refuse(targets.front(), "le dossier « " + utf8Text(shownFolder) + " » est introuvable");
    if (ec)
        throw refuse(targets.front(), systemReason(ec));
    if (place.type() != file_type::directory)
        throw refuse(targets.front(), "« " + utf8Text(shownFolder) + " » n'est pas un dossier");

    // Renaming over a folder fails only after the file before it was
    // replaced, and over a device or a link it would put an ordinary file
    // in the place of something else: both are refused beforehand.
    for (const auto& target : targets) {
        const auto existing = std::filesystem::symlink_status(target, ec);
        if (existing.type() == file_type::not_found)
            continue;
        if (existing.type() == file_type::regular) {
            // Renaming would replace a file the user made read-only, which
            // writing into it never could.
            if ((existing.permissions() & std::filesystem::perms::owner_write)
                == std::filesystem::perms::none)
                throw refuse(target, "le fichier est protégé en écriture");
            continue;
        }
        if (ec)
            throw refuse(target, systemReason(ec));
        if (existing.type() == file_type::directory)
            throw refuse(target, "un dossier porte ce nom");
        throw refuse(target, "un élément qui n'est pas un fichier ordinaire porte ce nom");
    }
}

} // namespace

int parseCount(const std::string& caption)
{
    const auto refuse = [&] { return Error("'" + caption + "' n'est pas une valeur entière correcte"); };
    if (caption.empty())
        throw refuse();
    long long value = 0;
    for (const char ch : caption) {
        if (ch < '0' || ch > '9')
            throw refuse();
        value = value * 10 + (ch - '0');
        if (value > INT_MAX)
            throw refuse();
    }
    return static_cast<int>(value);
}

std::array<std::string, 4> levelFileNames(const std::string& baseName)
{
    return { baseName + "1.lvl", baseName + "2.lvl", baseName + "1.bin", baseName + "2.bin" };
}

std::string saveLevel(const WorkingState& state, const std::string& baseName,
    const std::filesystem::path& folder, const std::string& spritePicturePath, FileLayer& layer)
{
    // Both captions first: before the first build they read "N/A", and the
    // save refuses with the conversion error before anything else.
    const int spriteCount = parseCount(state.spriteCount().caption);
    const int backgroundCount = parseCount(state.backgroundCount().caption);
    const CheckedPlane sprite
        = checkPlane(PlaneSource { SpritePlaneName, state.SpriteMap, state.spriteStrip() }, spriteCount);
    const CheckedPlane background = checkPlane(
        PlaneSource { BackgroundPlaneName, state.BackgroundMap, state.backgroundStrip() }, backgroundCount);

    const std::array<std::string, 4> names = levelFileNames(baseName);
    requireNamesInFolder(baseName, { names.begin(), names.end() }, folder, "écrits", NothingWritten);
    std::vector<std::filesystem::path> targets;
    for (const std::string& name : names)
        targets.push_back(folder / pathFromUtf8(name));
    // One writer per level, and a level whose last save was cut off is put
    // right before anything is looked at.
    const FileSetLock lock(folder, baseName, layer, NothingWritten, targets.front());
    checkTargets(folder, targets);

    std::vector<std::vector<std::uint8_t>> contents;
    try {
        contents.push_back(mapFile(sprite));
        contents.push_back(mapFile(background));
        contents.push_back(tileFile(sprite));
        contents.push_back(tileFile(background));
    } catch (const std::bad_alloc&) {
        throw Error(
            std::string("Mémoire insuffisante pour préparer les fichiers du niveau") + NothingWritten);
    }

    std::vector<FileToWrite> files;
    for (std::size_t i = 0; i < targets.size(); ++i)
        files.push_back(FileToWrite { targets[i], &contents[i] });
    replaceFiles(lock, files, layer);

    return "Les fichiers ont été enregistrés avec l'image : "
        + (spritePicturePath.empty() ? std::string(NoPictureChosen) : spritePicturePath);
}

} // namespace quilbrix

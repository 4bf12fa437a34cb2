#include "export/c_source.h"

#include "export/tile_file.h"

#include <cstdio>

namespace quilbrix {

namespace {

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string hex(unsigned long value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*lX", digits, value);
    return text;
}

void plane(std::string& out, const LevelPlane& plane, const std::string& id, const std::string& part)
{
    const Map& map = plane.map;
    const int tileSize = map.tileSize;
    const std::string prefix = upper(id) + "_" + upper(part);
    out += "#define " + prefix + "_COLS " + std::to_string(map.cols) + "\n";
    out += "#define " + prefix + "_ROWS " + std::to_string(map.rows) + "\n";
    out += "#define " + prefix + "_TILES " + std::to_string(plane.tileCount()) + "\n\n";

    if (map.cols > 0 && map.rows > 0) {
        out += "static const unsigned short " + id + "_" + part + "_map[" + std::to_string(map.rows) + "]["
            + std::to_string(map.cols) + "] = {\n";
        for (int r = 0; r < map.rows; ++r) {
            out += "    {";
            for (int c = 0; c < map.cols; ++c)
                out += (c ? ", " : " ") + hex(static_cast<unsigned>(map.at(c, r)) & 0xFFFFu, 4);
            out += " },\n";
        }
        out += "};\n\n";
    }

    if (plane.tileCount() > 0) {
        const int digits = static_cast<int>(tileRowBytes(tileSize));
        const char* type = tileSize == 32 ? "unsigned long" : "unsigned short";
        out += std::string("static const ") + type + " " + id + "_" + part + "_tiles["
            + std::to_string(plane.tileCount()) + "][" + std::to_string(tileSize) + "][2] = {\n";
        for (int t = 0; t < plane.tileCount(); ++t) {
            out += "    { /* " + std::to_string(t) + " */\n";
            for (int row = 0; row < tileSize; ++row) {
                const TileRowWords words = tileRowWords(plane.tiles->rowOf(t, row), tileSize);
                out += "        { " + hex(words.dark, digits) + ", " + hex(words.light, digits) + " },\n";
            }
            out += "    },\n";
        }
        out += "};\n\n";
    }
}

} // namespace

std::string cIdentifier(const std::string& baseName)
{
    std::string id;
    for (const char c : baseName) {
        const bool kept
            = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        id += kept ? c : '_';
    }
    if (id.empty() || (id[0] >= '0' && id[0] <= '9'))
        id = "niveau_" + id;
    return id;
}

std::string cHeaderName(const std::string& baseName)
{
    return cIdentifier(baseName) + ".h";
}

std::string levelCHeader(const SavedLevel& level, const std::string& baseName)
{
    return levelCHeader(levelOf(level), baseName);
}

std::string levelCHeader(const Level& level, const std::string& baseName)
{
    const std::string id = cIdentifier(baseName);
    const std::string ID = upper(id);
    std::string out;
    out += "/* " + cHeaderName(baseName) + " : le niveau \"" + id
        + "\" prepare par Quilbrix, pour un programme TIGCC ou GCC4TI.\n"
          " *\n"
          " * Cartes : une entree de 16 bits par case, [ligne][colonne] : le numero de\n"
          " * la tuile ("
        + ID + "_INDEX_MASK), plus " + ID
        + "_FLIP_H quand la case est la\n"
          " * tuile en miroir gauche-droite et "
        + ID
        + "_FLIP_V quand elle l'est haut-bas.\n"
          " * Tuiles : [tuile][ligne][0] le mot du plan sombre, [1] celui du plan clair,\n"
          " * le pixel de gauche dans le bit de poids fort ; noir 1 1, gris fonce 1 0,\n"
          " * gris clair 0 1, blanc 0 0. */\n\n";
    out += "#ifndef QUILBRIX_LEVEL_" + ID + "_H\n#define QUILBRIX_LEVEL_" + ID + "_H\n\n";
    out += "#define " + ID + "_TILE_SIZE " + std::to_string(level.tileSize) + "\n";
    out += "#define " + ID + "_FLIP_H 0x800\n";
    out += "#define " + ID + "_FLIP_V 0x400\n";
    out += "#define " + ID + "_INDEX_MASK 0x3FF\n\n";
    plane(out, level.sprite, id, "sprites");
    plane(out, level.background, id, "background");
    out += "#endif\n";
    return out;
}

} // namespace quilbrix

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

void plane(
    std::string& out, const SavedPlane& plane, int tileSize, const std::string& id, const std::string& part)
{
    const std::string prefix = upper(id) + "_" + upper(part);
    out += "#define " + prefix + "_COLS " + std::to_string(plane.cols) + "\n";
    out += "#define " + prefix + "_ROWS " + std::to_string(plane.rows) + "\n";
    out += "#define " + prefix + "_TILES " + std::to_string(plane.tileCount) + "\n\n";

    if (plane.cols > 0 && plane.rows > 0) {
        out += "static const unsigned short " + id + "_" + part + "_map[" + std::to_string(plane.rows) + "]["
            + std::to_string(plane.cols) + "] = {\n";
        for (int r = 0; r < plane.rows; ++r) {
            out += "    {";
            for (int c = 0; c < plane.cols; ++c) {
                const std::size_t at = 2 * (static_cast<std::size_t>(r) * plane.cols + c);
                const unsigned entry = plane.map[at] | (static_cast<unsigned>(plane.map[at + 1]) << 8);
                out += (c ? ", " : " ") + hex(entry, 4);
            }
            out += " },\n";
        }
        out += "};\n\n";
    }

    if (plane.tileCount > 0) {
        const std::size_t wordBytes = tileRowBytes(tileSize) / 2;
        const char* type = wordBytes == 4 ? "unsigned long" : "unsigned short";
        out += std::string("static const ") + type + " " + id + "_" + part + "_tiles["
            + std::to_string(plane.tileCount) + "][" + std::to_string(tileSize) + "][2] = {\n";
        std::size_t at = 0;
        for (int t = 0; t < plane.tileCount; ++t) {
            out += "    { /* " + std::to_string(t) + " */\n";
            for (int row = 0; row < tileSize; ++row) {
                unsigned long words[2] = {};
                for (unsigned long& word : words)
                    for (std::size_t b = 0; b < wordBytes; ++b)
                        word = (word << 8) | plane.tiles[at++];
                out += "        { " + hex(words[0], static_cast<int>(2 * wordBytes)) + ", "
                    + hex(words[1], static_cast<int>(2 * wordBytes)) + " },\n";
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
    plane(out, level.sprite, level.tileSize, id, "sprites");
    plane(out, level.background, level.tileSize, id, "background");
    out += "#endif\n";
    return out;
}

} // namespace quilbrix

// The C header of a saved level, compiled by the host's C compiler into a
// program that writes its arrays back in the level files' layouts: they must
// be the files, byte for byte, at every tile size.
#include "level_files.h"

#include "export/c_source.h"
#include "export/save.h"
#include "tiles/build.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace quilbrix {
namespace {

using testing::Bytes;
using testing::readBytes;
using testing::TempFolder;

TEST(CSource, IdentifiersAreValidC)
{
    EXPECT_EQ(cIdentifier("Demo"), "Demo");
    EXPECT_EQ(cIdentifier("Niv 1"), "Niv_1");
    EXPECT_EQ(cIdentifier("1up"), "niveau_1up");
    EXPECT_EQ(cIdentifier(""), "niveau_");
    EXPECT_EQ(cIdentifier("été"), "__t__"); // each byte of an accented letter
    EXPECT_EQ(cHeaderName("a-b"), "a_b.h");
}

// Writes each array of the header back as the file it came from.
const char* const Program = R"(#include <stdio.h>
#include LEVEL

static void map(const char* name, const unsigned short* entries, int count)
{
    FILE* out = fopen(name, "wb");
    for (int i = 0; i < count; ++i) {
        fputc(entries[i] & 0xFF, out);
        fputc(entries[i] >> 8, out);
    }
    fclose(out);
}

static void word(FILE* out, unsigned long value, int bytes)
{
    for (int b = bytes - 1; b >= 0; --b)
        fputc((int)((value >> (8 * b)) & 0xFF), out);
}

#define TILES(name, array, count)                                                   \
    do {                                                                             \
        FILE* out = fopen(name, "wb");                                              \
        int bytes = ID_TILE_SIZE == 32 ? 4 : 2;                                      \
        for (int t = 0; t < (count); ++t)                                            \
            for (int r = 0; r < ID_TILE_SIZE; ++r) {                                 \
                word(out, (array)[t][r][0], bytes);                                  \
                word(out, (array)[t][r][1], bytes);                                  \
            }                                                                        \
        fclose(out);                                                                 \
    } while (0)

int main(void)
{
    map("c1.lvl", &Rt_sprites_map[0][0], RT_SPRITES_COLS * RT_SPRITES_ROWS);
    map("c2.lvl", &Rt_background_map[0][0], RT_BACKGROUND_COLS * RT_BACKGROUND_ROWS);
    TILES("c1.bin", Rt_sprites_tiles, RT_SPRITES_TILES);
    TILES("c2.bin", Rt_background_tiles, RT_BACKGROUND_TILES);
    return 0;
}
)";

TEST(CSource, CompiledArraysAreTheLevelFiles)
{
    if (std::system("cc --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "no C compiler here";
    for (const int tileSize : TileSizes) {
        SCOPED_TRACE(tileSize);
        std::mt19937 rng(static_cast<unsigned>(tileSize));
        WorkingState state;
        state.TileSize = tileSize;
        state.Image1.load(testing::fourGreyPlane(rng, tileSize, 5, 3, 6, 2));
        state.Image2.load(testing::fourGreyPlane(rng, tileSize, 7, 4, 9, 1));
        buildMaps(state, true);
        const TempFolder folder;
        saveLevel(state, "Rt", folder.path(), "");
        const SavedLevel level
            = readSavedLevel(folder.path(), "Rt", { state.Image1.width(), state.Image1.height() },
                { state.Image2.width(), state.Image2.height() }, tileSize);

        std::ofstream(folder.path() / cHeaderName("Rt")) << levelCHeader(level, "Rt");
        std::ofstream(folder.path() / "back.c") << Program;
        const std::string command = "cd '" + folder.path().string()
            + "' && cc -std=c99 -Wall -Werror -DID_TILE_SIZE=RT_TILE_SIZE '-DLEVEL=\"Rt.h\"' back.c -o back "
              "&& ./back";
        ASSERT_EQ(std::system(command.c_str()), 0);
        for (const char* suffix : { "1.lvl", "2.lvl", "1.bin", "2.bin" })
            EXPECT_EQ(readBytes(folder / (std::string("c") + suffix)),
                readBytes(folder / (std::string("Rt") + suffix)))
                << suffix;
    }
}

} // namespace
} // namespace quilbrix

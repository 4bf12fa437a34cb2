// quilbrix-batch --pack: the calculator files and C header of a level, after
// the road's save or from a level saved earlier, and the refusals, which
// write nothing.
#include "batch/batch_levels.h"
#include "batch/run_batch.h"

#include "export/c_source.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quilbrix {
namespace {

using testing::Bytes;
using testing::readBytes;
using testing::runBatch;
using testing::TempFolder;

using testing::operator+;

std::vector<std::string> sampleRoad()
{
    return testing::sampleLevel() + std::vector<std::string> { "--tile-size", "8" };
}

// From the pictures in one command, and from the saved files later: the
// same bytes.
TEST(BatchPack, AfterTheSaveAndFromTheSavedLevelAlike)
{
    const TempFolder road, later;
    const auto first
        = runBatch(sampleRoad() + std::vector<std::string> { "--pack", "ti89,v200,c", "--calc-folder", "Jeux" }, road.path());
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out,
        "Plan de sprites : 8 tuiles, arrière-plan : 33 tuiles ; fichiers écrits : Demo1.lvl, Demo2.lvl, "
        "Demo1.bin, "
        "Demo2.bin, Demo.89g, Demo.v2g, Demo.h\n");

    for (const char* name : { "Demo1.lvl", "Demo2.lvl", "Demo1.bin", "Demo2.bin" })
        testing::writeBytes(later / name, readBytes(road / name));
    const auto second = runBatch(
        { "--pack", "c,v200,ti89", "--calc-folder", "jeux", "--plane-size", "256x160", "--tile-size", "8" },
        later.path());
    ASSERT_EQ(second.status, 0) << second.err;
    // The calculators' files in the order given, then the header.
    EXPECT_EQ(second.out, "Niveau empaqueté ; fichiers écrits : Demo.v2g, Demo.89g, Demo.h\n");
    for (const char* name : { "Demo.89g", "Demo.v2g", "Demo.h" })
        EXPECT_EQ(readBytes(later / name), readBytes(road / name)) << name;
}


// Inputs that cannot be packed: the message names the file, the status is
// 1, and no file is written or changed.
TEST(BatchPack, RefusedLevelsWriteNothing)
{
    const TempFolder source;
    ASSERT_EQ(runBatch(sampleRoad(), source.path()).status, 0);
    struct Case {
        const char* name;
        const char* file; // the level file spoilt
        Bytes content; // empty with remove set: the file is removed
        bool remove;
        std::string message;
    };
    const Bytes tiles = readBytes(source / "Demo2.bin");
    const std::vector<Case> cases = {
        { "missing level file", "Demo2.bin", {}, true, "Impossible d'ouvrir le fichier Demo2.bin." },
        { "map of the wrong length", "Demo1.lvl", Bytes(10, 0), false,
            "Le fichier de carte « Demo1.lvl » fait 10 octets, alors que le plan de sprites de 256 x 160 "
            "pixels en "
            "tuiles de 8 pixels a 32 x 20 cases et en demande 1280 : il est trop court." },
        { "tile file of no whole number of tiles", "Demo2.bin", Bytes(tiles.begin(), tiles.end() - 5), false,
            "Le fichier de tuiles fait " + std::to_string(tiles.size() - 5)
                + " octets, ce qui n'est pas un nombre entier de tuiles de 8 pixels (32 octets chacune) "
                  "(l'arrière-plan, fichiers « Demo2.lvl » et « Demo2.bin »)" },
        { "tile file naming fewer tiles than the map uses", "Demo2.bin",
            Bytes(tiles.begin(), tiles.end() - 32), false, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        for (const char* name : { "Demo1.lvl", "Demo2.lvl", "Demo1.bin", "Demo2.bin" })
            testing::writeBytes(folder / name, readBytes(source / name));
        if (c.remove)
            std::filesystem::remove(folder / c.file);
        else
            testing::writeBytes(folder / c.file, c.content);
        const std::set<std::string> before = folder.names();
        const auto run
            = runBatch({ "--pack", "c", "--plane-size", "256x160", "--tile-size", "8" }, folder.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        if (!c.message.empty())
            EXPECT_EQ(run.err, c.message + "\n");
        else
            EXPECT_NE(run.err.find("le fichier de tuiles n'en contient que"), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), before);
    }
}

} // namespace
} // namespace quilbrix

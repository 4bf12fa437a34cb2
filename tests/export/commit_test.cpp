#include "file_faults.h"
#include "level_files.h"

#include "base/error.h"
#include "export/replace_file.h"
#include "export/save.h"
#include "tiles/build.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quilbrix {
namespace {

using testing::Bytes;
using testing::FailingFiles;
using testing::messageOf;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

using Files = std::map<std::string, Bytes>;

// A working state after a build of two random four-grey planes.
struct Level {
    WorkingState state;

    Level(unsigned seed, int tileSize)
    {
        std::mt19937 rng(seed);
        state.TileSize = tileSize;
        state.Image1.load(testing::fourGreyPlane(rng, tileSize, 3, 2, 4, 2));
        state.Image2.load(testing::fourGreyPlane(rng, tileSize, 4, 3, 6, 0));
        buildMaps(state, true);
    }

    void save(const std::filesystem::path& folder, FileLayer& layer = systemFiles()) const
    {
        saveLevel(state, "Demo", folder, "sprites.bmp", layer);
    }
};

// The files a save of `level` writes into an empty folder.
Files savedFiles(const Level& level)
{
    TempFolder folder;
    level.save(folder.path());
    return testing::contentsOf(folder);
}

int callsOf(const std::function<void(FileLayer&)>& work)
{
    FailingFiles counting([](int) { return false; });
    work(counting);
    return counting.calls();
}

#if !defined(_WIN32)

// --- Killed at any instant ----------------------------------------------

// A save over an earlier level killed just before each of its system calls
// in turn: once the level's lock is taken again (as the next save, --pack
// and --decode take it), the folder holds the whole earlier level or the
// whole new one, and nothing else; the next save then writes its own.
TEST(KilledSave, EveryInstantLeavesOneWholeLevel)
{
    const Level older(1, 8), newer(2, 8), next(3, 16);
    const Files olderFiles = savedFiles(older), newerFiles = savedFiles(newer), nextFiles = savedFiles(next);
    const int calls = callsOf([&](FileLayer& layer) {
        TempFolder folder;
        older.save(folder.path());
        newer.save(folder.path(), layer);
    });
    ASSERT_GT(calls, 30);
    int sawOld = 0, sawNew = 0;
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("killed before call " + std::to_string(n));
        TempFolder folder;
        older.save(folder.path());
        testing::runKilledBeforeCall(n, [&](FileLayer& layer) { newer.save(folder.path(), layer); });
        { const FileSetLock recovered(folder.path(), "Demo"); }
        const Files after = testing::contentsOf(folder);
        EXPECT_TRUE(after == olderFiles || after == newerFiles);
        sawOld += after == olderFiles;
        sawNew += after == newerFiles;
        next.save(folder.path());
        EXPECT_EQ(testing::contentsOf(folder), nextFiles);
    }
    // Kills before the commit keep the old level, after it the new one.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// The same into a folder that holds no level yet: the level is all there
// or not there at all; and a file someone makes where a killed save had
// not put its own yet is theirs, and stays.
TEST(KilledSave, IntoAnEmptyFolderAndWhatSomeoneMadeSince)
{
    const Level level(13, 8);
    const Files levelFiles = savedFiles(level);
    const int calls = callsOf([&](FileLayer& layer) {
        TempFolder folder;
        level.save(folder.path(), layer);
    });
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("killed before call " + std::to_string(n));
        TempFolder folder;
        testing::runKilledBeforeCall(n, [&](FileLayer& layer) { level.save(folder.path(), layer); });
        { const FileSetLock recovered(folder.path(), "Demo"); }
        const Files after = testing::contentsOf(folder);
        EXPECT_TRUE(after.empty() || after == levelFiles) << after.size();
    }

    // Killed before its first new file: the journal names a Demo1.lvl to
    // come, and one that is not that file is left alone.
    TempFolder folder;
    testing::runKilledBeforeCall(3, [&](FileLayer& layer) { level.save(folder.path(), layer); });
    writeBytes(folder / "Demo1.lvl", Bytes { 'm', 'i', 'n', 'e' });
    { const FileSetLock recovered(folder.path(), "Demo"); }
    EXPECT_EQ(testing::contentsOf(folder), (Files { { "Demo1.lvl", Bytes { 'm', 'i', 'n', 'e' } } }));
}

// A save killed while it puts back what a failed rename had replaced: the
// old level comes back whole, once the journal says so; killed before, the
// commit stands and the new level is finished.
TEST(KilledSave, WhilePuttingBack)
{
    const Level older(4, 8), newer(5, 8);
    const Files olderFiles = savedFiles(older), newerFiles = savedFiles(newer);
    // Call 28 (the third new file renamed in) fails; putting back then runs
    // from call 29 on.
    for (int n = 29; n <= 36; ++n) {
        SCOPED_TRACE("killed before call " + std::to_string(n));
        TempFolder folder;
        older.save(folder.path());
        const pid_t child = fork();
        if (child == 0) {
            FailingFiles layer([n](int call) {
                if (call == n)
                    _exit(0);
                return call == 28;
            });
            try {
                newer.save(folder.path(), layer);
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        { const FileSetLock recovered(folder.path(), "Demo"); }
        EXPECT_EQ(testing::contentsOf(folder), n == 29 ? newerFiles : olderFiles);
    }
}

// --- One writer at a time -----------------------------------------------

TEST(LevelLock, ASecondWriterIsRefusedAtOnce)
{
    const Level level(6, 8);
    TempFolder folder;
    level.save(folder.path());
    const Files before = testing::contentsOf(folder);
    {
        const FileSetLock other(folder.path(), "Demo");
        EXPECT_EQ(messageOf([&] { level.save(folder.path()); }),
            "Les fichiers « Demo » sont en cours d'écriture par un autre programme (verrou « "
                + (folder / "Demo.quilbrix-lock").string()
                + " ») : attendez qu'il ait fini, puis recommencez. Le verrou d'un programme arrêté se "
                  "libère de lui-même ; si ce message revient alors qu'aucun autre programme ne tourne, "
                  "supprimez ce fichier ; aucun fichier n'a été modifié");
        // Another level of the same folder is not held up.
        saveLevel(level.state, "Autre", folder.path(), "sprites.bmp");
    }
    level.save(folder.path());
    EXPECT_EQ(folder.names().count("Demo.quilbrix-lock"), 0u);
    EXPECT_EQ(testing::contentsOf(folder).at("Demo1.lvl"), before.at("Demo1.lvl"));
}

// A program killed while it held the lock leaves the lock file; the system
// let go of the lock itself, and the next save takes it over.
TEST(LevelLock, ALockLeftByAKilledProgramIsTakenOver)
{
    const Level level(7, 8);
    TempFolder folder;
    const pid_t child = fork();
    if (child == 0) {
        const FileSetLock held(folder.path(), "Demo");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(folder.names().count("Demo.quilbrix-lock"), 1u);
    level.save(folder.path());
    EXPECT_EQ(testing::contentsOf(folder), savedFiles(level));
}

// Two programs saving two different levels under one name, many times
// over at once: each save either writes its whole level or is refused
// with the lock's message, and the folder ends with one whole level.
TEST(LevelLock, TwoProgramsSavingAtOnceNeverMix)
{
    const Level first(8, 16), second(9, 8);
    const Files firstFiles = savedFiles(first), secondFiles = savedFiles(second);
    TempFolder folder;
    const std::filesystem::path log = folder / "refusals";
    std::vector<pid_t> children;
    for (const Level* level : { &first, &second }) {
        const pid_t child = fork();
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < 60; ++i) {
                try {
                    level->save(folder.path());
                } catch (const Error& e) {
                    if (std::string(e.what()).find("en cours d'écriture par un autre programme")
                        == std::string::npos)
                        ++failures;
                }
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed otherwise than on the lock";
    }
    const Files after = testing::contentsOf(folder);
    EXPECT_TRUE(after == firstFiles || after == secondFiles);
}

// --- Nothing outside the folder -----------------------------------------

// Links planted where a save looks (the fixed names of earlier versions,
// the journal's names) never lead it outside its folder, and a link at the
// lock's name stops it.
TEST(PlantedLinks, NothingOutsideTheFolderIsTouched)
{
    const Level level(10, 8);
    TempFolder folder, elsewhere;
    const Bytes victim { 'k', 'e', 'e', 'p' };
    for (const char* name : { "a", "b", "c", "d" })
        writeBytes(elsewhere / name, victim);
    std::filesystem::create_symlink(elsewhere / "a", folder / "Demo1.lvl.quilbrix-tmp");
    std::filesystem::create_symlink(elsewhere / "b", folder / "Demo2.bin.quilbrix-old"); // Demo2.bin missing
    std::filesystem::create_symlink(elsewhere / "c", folder / "Demo.quilbrix-commit");
    std::filesystem::create_symlink(elsewhere / "d", folder / "Demo.quilbrix-prepared");

    level.save(folder.path());
    for (const char* name : { "a", "b", "c", "d" })
        EXPECT_EQ(readBytes(elsewhere / name), victim) << name;
    for (const char* name : { "Demo1.lvl", "Demo2.lvl", "Demo1.bin", "Demo2.bin" })
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / name))) << name;
    const Files saved = savedFiles(level);
    for (const auto& [name, bytes] : saved)
        EXPECT_EQ(readBytes(folder / name), bytes) << name;

    std::filesystem::create_symlink(elsewhere / "a", folder / "Demo.quilbrix-lock");
    EXPECT_EQ(messageOf([&] { level.save(folder.path()); }),
        "Impossible de créer le verrou « " + (folder / "Demo.quilbrix-lock").string()
            + " » : un élément qui n'est pas un fichier ordinaire porte ce nom ; aucun fichier n'a été modifié");
    EXPECT_EQ(readBytes(elsewhere / "a"), victim);
}

// The system layer creates only new files, never through a link.
TEST(PlantedLinks, CreatingNeverFollowsALink)
{
    TempFolder folder, elsewhere;
    writeBytes(elsewhere / "victim", Bytes { 1, 2, 3 });
    std::filesystem::create_symlink(elsewhere / "victim", folder / "new");
    FileLayer::Handle handle = 0;
    EXPECT_EQ(systemFiles().create(folder / "new", {}, handle), std::errc::file_exists);
    writeBytes(folder / "plain", Bytes { 4 });
    EXPECT_EQ(systemFiles().create(folder / "plain", {}, handle), std::errc::file_exists);
    EXPECT_EQ(readBytes(elsewhere / "victim"), (Bytes { 1, 2, 3 }));
}

// A single file (a preview, a decoded picture) is replaced only where a
// regular file or nothing stands.
TEST(ReplaceOneFile, OnlyOverARegularFile)
{
    TempFolder folder;
    std::filesystem::create_directory(folder / "adir");
    mkfifo((folder / "pipe").c_str(), 0600);
    std::filesystem::create_symlink("/dev/null", folder / "device");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        { "adir", "un dossier porte ce nom" },
        { "pipe", "un élément qui n'est pas un fichier ordinaire porte ce nom" },
        { "device", "un élément qui n'est pas un fichier ordinaire porte ce nom" },
    };
    const auto before = folder.names();
    for (const auto& k : cases) {
        EXPECT_EQ(messageOf([&] { replaceFile(folder / k.name, Bytes { 1 }); }),
            "Impossible de créer le fichier « " + (folder / k.name).string() + " » : " + k.reason);
        EXPECT_EQ(folder.names(), before) << k.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / "adir"));
}

// --- What a replacement keeps -------------------------------------------

TEST(ReplaceOneFile, KeepsThePermissionsOfTheFileItReplaces)
{
    TempFolder folder;
    writeBytes(folder / "private.bmp", Bytes { 1 });
    chmod((folder / "private.bmp").c_str(), 0600);
    replaceFile(folder / "private.bmp", Bytes { 2 });
    struct stat status;
    ASSERT_EQ(stat((folder / "private.bmp").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    EXPECT_EQ(readBytes(folder / "private.bmp"), Bytes { 2 });
}

// The longest names a file system takes keep working: the files beside
// them are cut to fit.
TEST(ReplaceOneFile, NamesUpToTheFileSystemsLimit)
{
    TempFolder folder;
    for (const std::size_t length : { 200u, 243u, 255u }) {
        const std::string name(length, 'p');
        replaceFile(folder / name, Bytes { 7 });
        replaceFile(folder / name, Bytes { 8 });
        EXPECT_EQ(readBytes(folder / name), Bytes { 8 });
        EXPECT_EQ(folder.names().size(), 1u) << length;
        std::filesystem::remove(folder / name);
    }
}

TEST(ReplaceOneFile, SideNamesFitAndStayApart)
{
    const std::string suffix = ".quilbrix-tmp-0123456789abcdef";
    const std::string a = std::string(250, 'x') + "a", b = std::string(250, 'x') + "b";
    EXPECT_LE(sideName(a, suffix).size(), 255u);
    EXPECT_NE(sideName(a, suffix), sideName(b, suffix));
    EXPECT_EQ(sideName("Demo1.lvl", suffix), "Demo1.lvl" + suffix);
    // Cut where no UTF-8 sequence is split: "é" is two bytes.
    std::string accents;
    for (int i = 0; i < 128; ++i)
        accents += "é";
    const std::string cut = sideName(accents, suffix);
    const std::size_t kept = cut.find('~');
    EXPECT_EQ(kept % 2, 0u);
    EXPECT_EQ(cut.substr(0, kept), accents.substr(0, kept));
}

// --- The system layer reports what the system reports -------------------

TEST(SystemFiles, FlushFailsWhereTheSystemCannotFlush)
{
    TempFolder folder;
    FileLayer::Handle handle = 0;
    ASSERT_FALSE(systemFiles().create(folder / "f", {}, handle));
    ASSERT_FALSE(systemFiles().close(handle));
    EXPECT_EQ(systemFiles().flush(handle), std::errc::bad_file_descriptor);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_EQ(systemFiles().flush(static_cast<FileLayer::Handle>(ends[1])), std::errc::invalid_argument);
    close(ends[0]);
    close(ends[1]);
}

// A journal that does not read as one of ours under the commit name: nobody
// can tell which level stands, so the save refuses and touches nothing.
TEST(Journal, AnUnreadableCommitRecordIsRefused)
{
    const Level level(11, 8);
    TempFolder folder;
    level.save(folder.path());
    writeBytes(folder / "Demo.quilbrix-commit", Bytes { 'n', 'o', 'p', 'e', '\n' });
    const Files before = testing::contentsOf(folder);
    EXPECT_EQ(messageOf([&] { Level(12, 8).save(folder.path()); }),
        "Le journal « " + (folder / "Demo.quilbrix-commit").string()
            + " » d'un enregistrement interrompu est illisible, et les fichiers de « Demo » peuvent mêler deux "
              "enregistrements : vérifiez-les, puis supprimez ce journal ; aucun fichier n'a été modifié");
    EXPECT_EQ(testing::contentsOf(folder), before);
}

#endif

} // namespace
} // namespace quilbrix

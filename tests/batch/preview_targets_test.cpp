// The --preview targets of quilbrix-batch, checked against the files the
// run reads and writes before anything is written.

#include "batch/run_batch.h"

#include "base/error.h"
#include "batch/options.h"
#include "batch/preview_targets.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quilbrix {
namespace {

// How the system writes a path's separator in what the program shows.
#ifdef _WIN32
#define PathSeparator "\\"
#else
#define PathSeparator "/"
#endif


namespace fs = std::filesystem;

using testing::Bytes;
using testing::readBytes;
using testing::runBatch;
using testing::TempFolder;
using testing::operator+;

const std::string Samples = QUILBRIX_SAMPLES;

// Everything under `root`: each regular file with its bytes, each link
// with where it leads, each other entry with its kind, so that a run that
// changed anything at all is seen.
std::map<std::string, std::string> contentsOf(const fs::path& root)
{
    std::map<std::string, std::string> found;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(root).generic_string();
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            found[name] = "-> " + fs::read_symlink(it->path()).generic_string();
        } else if (fs::is_regular_file(status)) {
            const Bytes bytes = readBytes(it->path());
            found[name] = std::string(bytes.begin(), bytes.end());
        } else {
            found[name] = "kind " + std::to_string(static_cast<int>(status.type()));
        }
    }
    return found;
}

// A folder holding the sample level's pictures under art/, an empty out/
// and a picture, vue.bmp, that no option names: the runs below give their
// paths relative to it.
struct RunFolder {
    TempFolder folder;
    RunFolder()
    {
        fs::create_directory(folder / "art");
        fs::create_directory(folder / "out");
        for (const char* name : { "sprites.bmp", "background.bmp", "full.bmp" })
            fs::copy_file(Samples + "/" + name, folder / "art" / name);
        fs::copy_file(Samples + "/full.bmp", folder / "vue.bmp");
    }
};

const std::vector<std::string> Pictures
    = { "--sprites", "art/sprites.bmp", "--background", "art/background.bmp", "--full", "art/full.bmp" };

// Whether the system lets this test make symbolic links (Windows asks for
// a privilege).
bool linked(const fs::path& target, const fs::path& link)
{
    std::error_code ec;
    fs::create_symlink(target, link, ec);
    return !ec;
}

const char* const Tail = " ; aucun fichier n'a été modifié.\n";

TEST(BatchPreviewTargets, ARunWhoseFilesClashIsRefusedBeforeItWritesAnything)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments; // after the sample's three pictures
        std::string message; // without the tail
        // Makes what the case needs in the folder; false when the system
        // cannot.
        std::function<bool(const fs::path&)> setup = [](const fs::path&) { return true; };
    } cases[] = {
        { "preview_over_the_sprites", { "--preview", "ti89:art/sprites.bmp" },
            "Impossible d'écrire l'aperçu ti89 dans « art/sprites.bmp » : c'est aussi le plan de sprites lu "
            "par "
            "--sprites" },
        { "preview_over_the_background_by_another_path", { "--preview", "ti92:./art/../art/background.bmp" },
            "Impossible d'écrire l'aperçu ti92 dans « ./art/../art/background.bmp » : c'est aussi "
            "l'arrière-plan lu par --background (« art/background.bmp »)" },
        { "preview_over_the_full_plane_through_a_linked_folder", { "--preview", "real:vues/full.bmp" },
            "Impossible d'écrire l'aperçu real dans « vues/full.bmp » : c'est aussi le plan complet lu par "
            "--full (« art/full.bmp »)",
            [](const fs::path& folder) { return linked("art", folder / "vues"); } },
        { "preview_over_a_hard_link_to_the_sprites", { "--preview", "ti89:copie.bmp" },
            "Impossible d'écrire l'aperçu ti89 dans « copie.bmp » : c'est aussi le plan de sprites lu par "
            "--sprites (« art/sprites.bmp »)",
            [](const fs::path& folder) {
                std::error_code ec;
                fs::create_hard_link(folder / "art" / "sprites.bmp", folder / "copie.bmp", ec);
                return !ec;
            } },
        // The map the save is about to write, not there yet.
        { "preview_over_the_map_just_saved",
            { "--output-folder", "out", "--base-name", "V", "--preview", "ti89:out/V1.lvl" },
            "Impossible d'écrire l'aperçu ti89 dans « out/V1.lvl » : c'est aussi le fichier de carte du plan "
            "de sprites que l'étape save écrit" },
        // A level saved earlier, whose tile file the save replaces.
        { "preview_over_an_earlier_tile_file",
            { "--output-folder", "out", "--base-name", "V", "--preview", "real:out/./V2.bin" },
            "Impossible d'écrire l'aperçu real dans « out/./V2.bin » : c'est aussi le fichier de tuiles de "
            "l'arrière-plan que l'étape save écrit (« out" PathSeparator "V2.bin »)",
            [](const fs::path& folder) {
                testing::writeBytes(folder / "out" / "V2.bin", Bytes { 1, 2, 3 });
                return true;
            } },
        { "preview_over_a_group_file",
            { "--output-folder", "out", "--base-name", "V", "--pack", "ti92p,v200", "--preview",
                "ti92:out/V.v2g" },
            "Impossible d'écrire l'aperçu ti92 dans « out/V.v2g » : c'est aussi le fichier groupe Voyage 200 "
            "que --pack écrit" },
        { "preview_over_the_c_header", { "--base-name", "V", "--pack", "c", "--preview", "ti92:V.h" },
            "Impossible d'écrire l'aperçu ti92 dans « V.h » : c'est aussi l'en-tête C que --pack écrit" },
        { "two_previews_to_one_file", { "--preview", "real:vue.bmp", "--preview", "ti89:sous/../vue.bmp" },
            "Impossible d'écrire l'aperçu ti89 dans « sous/../vue.bmp » : c'est aussi l'aperçu real d'un "
            "--preview précédent (« vue.bmp »)",
            [](const fs::path& folder) { return fs::create_directory(folder / "sous"); } },
        // Neither there yet: the paths alone say they are one file.
        { "two_previews_to_one_new_file", { "--preview", "real:neuve.bmp", "--preview", "ti92:./neuve.bmp" },
            "Impossible d'écrire l'aperçu ti92 dans « ./neuve.bmp » : c'est aussi l'aperçu real d'un "
            "--preview précédent (« neuve.bmp »)" },
        // Not a preview: a folder where --pack writes after the save.
        { "pack_over_a_folder", { "--base-name", "V", "--pack", "ti89,c" },
            "Impossible de créer le fichier « V.h » : un dossier porte ce nom",
            [](const fs::path& folder) { return fs::create_directory(folder / "V.h"); } },
        { "preview_in_a_missing_folder", { "--preview", "ti89:absent/vue.bmp" },
            "Impossible d'écrire l'aperçu ti89 dans « absent/vue.bmp » : le dossier « absent » est "
            "introuvable" },
        { "preview_under_a_file", { "--preview", "ti89:vue.bmp/p.bmp" },
            "Impossible d'écrire l'aperçu ti89 dans « vue.bmp/p.bmp » : « vue.bmp » n'est pas un dossier" },
        { "preview_over_a_folder", { "--preview", "ti89:out" },
            "Impossible d'écrire l'aperçu ti89 dans « out » : un dossier porte ce nom" },
        { "preview_over_a_link_to_a_file", { "--preview", "ti89:lien.bmp" },
            "Impossible d'écrire l'aperçu ti89 dans « lien.bmp » : un lien symbolique porte ce nom",
            [](const fs::path& folder) { return linked("vue.bmp", folder / "lien.bmp"); } },
#ifndef _WIN32
        // A named pipe made for the test, never a device of the system's:
        // should the check fail, the run replaces what it names.
        { "preview_over_a_pipe", { "--preview", "ti89:tube" },
            "Impossible d'écrire l'aperçu ti89 dans « tube » : un élément qui n'est pas un fichier ordinaire "
            "porte ce nom",
            [](const fs::path& folder) { return ::mkfifo((folder / "tube").c_str(), 0600) == 0; } },
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunFolder run;
        if (!c.setup(run.folder.path())) {
            std::cout << "[ SKIPPED  ] " << c.name << ": the system would not make its files\n";
            continue;
        }
        const std::vector<std::string> arguments = Pictures + c.arguments;
        const auto before = contentsOf(run.folder.path());
        const auto result = runBatch(arguments, run.folder.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.message + Tail);
        EXPECT_EQ(contentsOf(run.folder.path()), before);
    }
}

// What no other file of the run is may be written over: a file that is no
// input, a file named as a level file when there is no save, previews to
// different files.
TEST(BatchPreviewTargets, PreviewsThatClashWithNothingAreWritten)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<std::string> written;
    } cases[] = {
        { "over_a_picture_no_option_names", { "--preview", "ti89:vue.bmp", "--output-folder", "out" },
            { "vue.bmp" } },
        { "named_as_a_level_file_without_a_save", { "--steps", "build", "--preview", "real:Demo1.lvl" },
            { "Demo1.lvl" } },
        { "level_files_of_another_base_name",
            { "--base-name", "W", "--preview", "ti92:Demo1.lvl", "--preview", "ti89:art/vue.bmp" },
            { "Demo1.lvl", "art/vue.bmp", "W1.lvl" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunFolder run;
        auto before = contentsOf(run.folder.path());
        const auto result
            = runBatch(Pictures + c.arguments + std::vector<std::string> { "--quiet" }, run.folder.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        // Each a regular file, new or holding new bytes.
        const auto after = contentsOf(run.folder.path());
        for (const std::string& file : c.written) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(run.folder / file))) << file;
            EXPECT_NE(after.at(file), before[file]) << file;
        }
        for (const char* name : { "sprites.bmp", "background.bmp", "full.bmp" })
            EXPECT_EQ(readBytes(run.folder / "art" / name), readBytes(Samples + "/" + name)) << name;
    }
}

// In-process, the check is a stage of its own: options in, the project's
// Error out, before any picture is read.
TEST(BatchPreviewTargets, CheckThrowsTheProjectsError)
{
    const RunFolder run;
    const std::string art = utf8Text(run.folder / "art");
    BatchOptions options = parseOptions(
        { "--sprites", art + "/sprites.bmp", "--preview", "ti89:" + art + "/../art/sprites.bmp" });
    EXPECT_THROW(checkPreviewTargets(options), Error);
    options.previews.front().file = art + "/apercu.bmp";
    EXPECT_NO_THROW(checkPreviewTargets(options));
}

} // namespace
} // namespace quilbrix

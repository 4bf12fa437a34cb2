// The quilbrix-batch program itself, run as a Makefile runs it: exit
// statuses, what goes to each output, and the files it leaves.

#include "batch/batch_levels.h"
#include "batch/run_batch.h"

#include "base/error.h"
#include "batch/options.h"
#include "road/road.h"
#include "export/save.h"
#include "tiles/overflow_warning.h"

#include <gtest/gtest.h>

namespace quilbrix {
namespace {

using testing::Bytes;
using testing::readBytes;
using testing::runBatch;
using testing::TempFolder;

// Folder of the sample pictures, set at build time; the status tests below name its sprites.bmp by
// full path.
const std::string Samples = QUILBRIX_SAMPLES;

using testing::sampleLevel;
using testing::operator+;

// The tile counts of the road that `arguments` ask for, run in-process
// with the files going to a folder of their own.
std::string countsOf(const std::vector<std::string>& arguments)
{
    // The road runs in a folder of its own so that working out the expected counts adds no file to
    // the folder the test then inspects.
    const TempFolder elsewhere;
    BatchOptions options = parseOptions(arguments);
    // Only the output folder is replaced; every other parsed option stays, so the counts come from
    // the same road the program ran.
    options.outputFolder = utf8Text(elsewhere.path());
    // A preview path such as "vue.bmp" is relative, and the in-process run would write it into the
    // test's current folder; clearing the previews stops that.
    options.previews.clear();
    WorkingState state;
    // lastBuild is read without a check, so `arguments` must include a build step; the callers
    // here use the default steps or "cut-out,build".
    const RoadOutcome outcome = runRoad(state, options, RoadEvents {});
    // This text must match the start of the program's summary line word for word, since the tests
    // append the file list to it.
    return "Plan de sprites : " + std::to_string(outcome.lastBuild->sprite.count)
        + " tuiles, arrière-plan : " + std::to_string(outcome.lastBuild->background.count) + " tuiles";
}

// The road of the sample level at each tile size gives the files the
// window's road gave (kept beside the window's tests), with the summary on
// standard output and, standard error being no terminal, nothing there.
TEST(BatchProgram, SampleLevelGivesTheWindowsFiles)
{
    // Each tile size with the counts its summary must print; the expected files sit in a fixtures
    // folder named after the size, e.g. road/16.
    const struct {
        int tileSize;
        const char* counts;
    } cases[] = { { 8, "Plan de sprites : 8 tuiles, arrière-plan : 33 tuiles" },
        { 16, "Plan de sprites : 4 tuiles, arrière-plan : 10 tuiles" },
        { 32, "Plan de sprites : 4 tuiles, arrière-plan : 12 tuiles" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tileSize);
        const TempFolder folder;
        const std::string size = std::to_string(c.tileSize);
        // The second argument is the folder the program runs in; with no --output-folder the four
        // level files land there.
        const auto run
            = runBatch(sampleLevel() + std::vector<std::string> { "--tile-size", size }, folder.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // With no output folder given, the summary lists the files by bare name, level files first
        // in levelFileNames order.
        EXPECT_EQ(run.out,
            std::string(c.counts) + " ; fichiers écrits : Demo1.lvl, Demo2.lvl, Demo1.bin, Demo2.bin\n");
        const std::filesystem::path expected = std::filesystem::path(QUILBRIX_FIXTURES) / "road" / size;
        for (const std::string& name : levelFileNames("Demo"))
            EXPECT_EQ(readBytes(folder / name), readBytes(expected / name)) << name;
        // Four names and no more: the run leaves no preview or stray file beside the level's.
        EXPECT_EQ(folder.names().size(), 4u);
    }
}

TEST(BatchProgram, QuietPrintsNothing)
{
    // Two folders, so the test can see that the run folder stays empty while the output folder
    // receives the files.
    const TempFolder folder, output;
    const auto run = runBatch(
        sampleLevel() + std::vector<std::string> { "--quiet", "--output-folder", utf8Text(output.path()) },
        folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // --quiet silences both outputs but not the work: the four level files are still written.
    EXPECT_EQ(output.names().size(), 4u);
    EXPECT_TRUE(folder.names().empty());
}

TEST(BatchProgram, SummaryNamesTheFilesWhereTheyWereWritten)
{
    const TempFolder folder, output;
    // An empty base name is accepted and gives the names levelFileNames("") returns; the same
    // arguments feed countsOf, so mirror off is reflected in the expected counts.
    const std::vector<std::string> arguments = sampleLevel()
        + std::vector<std::string> { "--base-name", "", "--output-folder", utf8Text(output.path()),
              "--preview", "real:vue.bmp", "--mirror", "off" };
    const auto run = runBatch(arguments, folder.path());
    EXPECT_EQ(run.status, 0);
    std::string files;
    // With an output folder given, each level file is named by its full path in that folder, and
    // the preview comes last, by the name given on the command line.
    for (const std::string& name : levelFileNames(""))
        files += utf8Text(output.path() / name) + ", ";
    EXPECT_EQ(run.out, countsOf(arguments) + " ; fichiers écrits : " + files + "vue.bmp\n");
    // The preview's file is taken as given, here in the current folder.
    EXPECT_EQ(folder.names(), std::set<std::string>({ "vue.bmp" }));
    // The preview is a bitmap that reads back, 256 pixels wide.
    EXPECT_EQ(testing::readBmp(folder / "vue.bmp").width(), 256);
}

TEST(BatchProgram, StepsWithoutASaveWriteNothing)
{
    const TempFolder folder;
    // A build without a save still prints the counts, followed by the line saying no file was
    // written.
    const std::vector<std::string> arguments
        = sampleLevel() + std::vector<std::string> { "--steps", "cut-out,build" };
    const auto run = runBatch(arguments, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, countsOf(arguments) + " ; aucun fichier écrit\n");
    EXPECT_TRUE(folder.names().empty());

    // With no build step there are no counts, and the line starts with a capital; it runs in the
    // same folder, which is still empty.
    const auto none
        = runBatch(sampleLevel() + std::vector<std::string> { "--steps", "four-greys" }, folder.path());
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "Aucun fichier écrit\n");
}

TEST(BatchProgram, HelpListsEveryOptionWithItsDefault)
{
    const TempFolder folder;
    const auto run = runBatch({ "--help" }, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The whole output must equal helpText(), so the checks below hold for that function's text as
    // much as for the program's.
    EXPECT_EQ(run.out, helpText());
    // Each option must appear after two spaces and before a space, as at the start of its help
    // line, so a mere mention elsewhere does not count.
    for (const char* option : { "--sprites", "--background", "--full", "--thresholds", "--mask",
             "--tile-size", "--mirror", "--base-name", "--output-folder", "--steps", "--preview", "--decode",
             "--plane-size", "--sprite-size", "--background-size", "--quiet", "--help" })
        EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos) << option;
    // The defaults shown are those the options start from.
    const BatchOptions defaults;
    const Thresholds& t = defaults.settings.thresholds;
    std::string steps;
    // The default steps are joined with commas by their stepInfo names, the form --steps takes.
    for (const Step step : defaults.steps) {
        if (!steps.empty())
            steps += ',';
        steps += stepInfo(step).name;
    }
    const std::string side = std::to_string(BlankPlaneSide);
    // Each expected default is worked out from a default BatchOptions, so changing a default
    // changes the expected text with it.
    for (const std::string& value : { "(par défaut : " + std::to_string(t.T1) + "," + std::to_string(t.T2)
                 + "," + std::to_string(t.T3) + ")",
             std::string("(par défaut : ") + (defaults.settings.mask == MaskChoice::Black ? "black" : "white")
                 + ")",
             "(par défaut : " + std::to_string(defaults.tileSize) + ")",
             std::string("(par défaut : ") + (defaults.settings.mirrorMatching ? "on" : "off") + ")",
             "(par défaut : " + defaults.settings.baseName + ")",
             std::to_string(BaseNameMaxLength) + " caractères au plus",
             std::string("(par défaut : le dossier courant)"), "(par défaut : " + steps + ")",
             "(par défaut : le plan blanc de " + side + " x " + side + " pixels)",
             std::string("NOM1.decoded.bmp"), std::string("NOM2.decoded.bmp") })
        EXPECT_NE(run.out.find(value), std::string::npos) << value;
    // The help as it reads with today's defaults, so that a change of its
    // wording is seen.
    EXPECT_NE(
        run.out.find("  --thresholds T1,T2,T3    seuils des gris, de 0 à 1023 (par défaut : 100,170,300)\n"),
        std::string::npos);
    EXPECT_NE(
        run.out.find(
            "      real, ti89, ti92     aperçu « Réel », « Ti89 » ou « Ti92 » peint dans le plan complet\n"),
        std::string::npos);
}

TEST(BatchProgram, OverflowWarnsLikeTheWindowThenTheSaveRefuses)
{
    const TempFolder folder;
    // 768 / 32 = 24 cells a side, 576 in all, above the 511 limit.
    testing::writeBytes(folder / "grand.bmp", encodeBmp24(testing::distinctPlane(768, 768, 32)));
    const auto run
        = runBatch({ "--sprites", "grand.bmp", "--tile-size", "32", "--steps", "build,save" }, folder.path());
    // Status 1: the run started but the save refused.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    BuildReport report;
    // The report the warning is built from: 576 distinct sprite tiles against 511, and the
    // background, not given, at 1.
    report.sprite = { 576, 511 };
    report.background = { 1, 511 };
    // The warning and a newline come first, then the refusal, to which the program adds a full
    // stop and a newline.
    EXPECT_EQ(run.err,
        overflowWarning(report)
            + "\nTrop de tuiles dans le plan de sprites : 576 tuiles distinctes pour une limite de 511 en "
              "tuiles de 32 "
              "pixels ; aucun fichier n'a été modifié.\n");
    // Only the input picture is left: the refused save wrote nothing.
    EXPECT_EQ(folder.names(), std::set<std::string>({ "grand.bmp" }));

    // Without a save the warning is all, and the run succeeds.
    const auto built = runBatch(
        { "--sprites", "grand.bmp", "--tile-size", "32", "--steps", "build", "--quiet" }, folder.path());
    EXPECT_EQ(built.status, 0);
    // --quiet silences standard output only; the warning still goes to standard error.
    EXPECT_EQ(built.err, overflowWarning(report) + "\n");
}

TEST(BatchProgram, AFailedWriteEndsWithStatus1AndKeepsWhatWasThere)
{
    const TempFolder folder;
    const auto names = levelFileNames("Demo");
    // One-byte files stand for an earlier save, so any file replaced by the run would show.
    for (const std::string& name : names)
        testing::writeBytes(folder / name, Bytes { 9 });
    // A folder where the last file should go: refused before any is
    // replaced.
    std::filesystem::remove(folder / names[3]);
    // A directory takes the place of the fourth file, Demo2.bin.
    std::filesystem::create_directory(folder / names[3]);
    const auto run = runBatch(sampleLevel(), folder.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
        "Impossible de créer le fichier « Demo2.bin » : un dossier porte ce nom ; aucun fichier n'a été "
        "modifié.\n");
    // The first three still hold the byte 9: the last file was checked before any was replaced.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(readBytes(folder / names[i]), Bytes { 9 }) << names[i];
    // The directory still counts as one of the four names.
    EXPECT_EQ(folder.names().size(), 4u);
}

TEST(BatchProgram, DecodeWritesThePlanesAndRefusesSpoiltFiles)
{
    const TempFolder folder;
    // Saves the level at tile size 8 under the default base name Demo, which the decode below
    // reads back.
    ASSERT_EQ(
        runBatch(sampleLevel() + std::vector<std::string> { "--quiet", "--tile-size", "8" }, folder.path())
            .status,
        0);
    const auto run = runBatch({ "--decode", "--plane-size", "256x160", "--tile-size", "8" }, folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Plans décodés ; fichiers écrits : Demo1.decoded.bmp, Demo2.decoded.bmp\n");
    const Surface sprite = testing::readBmp(folder / "Demo1.decoded.bmp");
    EXPECT_EQ(sprite.width(), 256);
    EXPECT_EQ(sprite.height(), 160);

    // Decoded at another tile size the map file is of the wrong length.
    const auto wrong = runBatch({ "--decode", "--plane-size", "256x160" }, folder.path());
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err,
        "Le fichier de carte « Demo1.lvl » fait 1280 octets, alors que le plan de sprites de 256 x 160 "
        "pixels en "
        "tuiles de 16 pixels a 16 x 10 cases et en demande 320 : il est trop long.\n");
}

#if defined(__linux__)
// Standard output on a full disk: the summary is lost, and the status
// says so.
TEST(BatchProgram, ASummaryThatCannotBeWrittenIsAFailure)
{
    const TempFolder folder;
    const auto run = [&](const std::string& options) {
        // Runs the built program through the shell from the temp folder. Standard output goes to
        // /dev/full, where every write fails for lack of space, and standard error is thrown away.
        const std::string command = "cd " + testing::shellQuoted(folder.path().string()) + " && "
            + testing::shellQuoted(QUILBRIX_BATCH) + " " + options + " > /dev/full 2> /dev/null";
        const int raw = std::system(command.c_str());
        // A run ended by a signal has no exit status and gives -1.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    const std::string sprites = "--sprites " + testing::shellQuoted(Samples + "/sprites.bmp");
    // A run that prints a summary fails with 1; with --quiet nothing goes to standard output and
    // it succeeds; the help text fails like the summary.
    EXPECT_EQ(run(sprites), 1);
    EXPECT_EQ(run(sprites + " --quiet"), 0);
    EXPECT_EQ(run("--help"), 1);
}
#endif

TEST(BatchProgram, StatusesOfEachKindOfEnd)
{
    const TempFolder folder;
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        { { "--help" }, 0 },
        { sampleLevel() + std::vector<std::string> { "--quiet" }, 0 },
        { { "--sprites", Samples + "/sprites.bmp", "--quiet", "--output-folder", "absent" }, 1 },
        { { "--sprites", "absent.bmp" }, 1 },
        { { "--decode", "--plane-size", "64x64", "--base-name", "Rien" }, 1 },
        { { "--sprites" }, 2 },
        { { "--decode", "--sprites", "s.bmp" }, 2 },
        { { "--tile-size", "64", "--sprites", "s.bmp" }, 2 },
    };
    for (const auto& c : cases) {
        const auto run = runBatch(c.arguments, folder.path());
        // On a mismatch the first argument and the program's error text show which case failed.
        EXPECT_EQ(run.status, c.status) << c.arguments.front() << " " << run.err;
    }
}

} // namespace
} // namespace quilbrix

/*
 * Checks the batch tool's steps and the road that chains them against the same commands called by
 * hand: saving, loading, writing the full plane, the order and repeats of steps, previews, the
 * tile overflow, and failed writes that must leave files as they were. level16 builds a
 * true-colour level once. loadInto loads it into a WorkingState and can prepare it as the road
 * would, so expectSamePlanes can compare a hand-built state with the road's plane by plane.
 * roadOptions writes the level's three pictures and points a RoadRequest at them, and EventLog
 * turns the road's events into lines.
 */
#include "batch/batch_levels.h"

#include "base/error.h"
#include "road/road.h"
#include "export/save.h"
#ifdef QUILBRIX_HAS_PNG
#include "pictures/png.h"
#endif
#include "prepare/cut_out.h"
#include "prepare/four_greys.h"
#include "prepare/overlay_preview.h"
#include "prepare/virtual_mask.h"
#include "tiles/overflow_warning.h"

#include <gtest/gtest.h>

namespace quilbrix {
namespace {

using testing::Bytes;
using testing::readBytes;
using testing::TempFolder;

const testing::TrueColourLevel& level16()
{
    // Built on the first call and shared by every test; the level's pictures are never changed.
    static const testing::TrueColourLevel level = testing::trueColourLevel(16, 16, 7, 5, 5);
    return level;
}

// A state as the loaders leave it, the planes converted to four greys and
// masked when `prepared`, so that the previews and the build see what they
// see on the road.
void loadInto(WorkingState& state, bool prepared)
{
    testing::loadLevel(state, level16());
    // Cut-out, four greys, then a black mask, with default thresholds: the order and settings of
    // the default road, as DefaultRoadIsTheWindowsOrderOfCommands checks.
    if (prepared) {
        cutOutSprites(state.Image1.surface(), state.Image3.surface(), state.CGauge1);
        convertToFourGreys(state.Image1.surface(), state.Image2.surface(), Thresholds {}, state.CGauge1);
        applyVirtualMask(state.Image1.surface(), MaskChoice::Black, state.CGauge1);
    }
}

void expectSamePlanes(WorkingState& a, WorkingState& b)
{
    EXPECT_TRUE(a.Image1.surface() == b.Image1.surface());
    EXPECT_TRUE(a.Image2.surface() == b.Image2.surface());
    EXPECT_TRUE(a.Image3.surface() == b.Image3.surface());
}

// The steps of the batch tool that do more than call their command, and
// its loaders.

TEST(BatchSteps, SaveWritesWhatTheSaveCommandWrites)
{
    WorkingState state;
    loadInto(state, true);
    // The tile size is set by hand and the maps built first, so the save step has something to
    // write.
    state.TileSize = 8;
    buildCommand(state, Settings {});
    const TempFolder batch, direct;
    StepContext context;
    context.settings.baseName = "Niv";
    context.outputFolder = utf8Text(batch.path());
    // The save step records the full path of each file it writes in context.filesWritten.
    stepInfo(Step::Save).run(state, context);
    const std::vector<std::string> written = context.filesWritten;
    saveLevel(state, "Niv", direct.path(), "s.bmp");
    const auto names = levelFileNames("Niv");
    ASSERT_EQ(written.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The recorded paths follow levelFileNames order, each joined to the output folder.
        EXPECT_EQ(written[i], utf8Text(batch.path() / names[i]));
        EXPECT_EQ(readBytes(batch / names[i]), readBytes(direct / names[i])) << names[i];
    }
    EXPECT_EQ(batch.names(), direct.names());
}

TEST(BatchSteps, SaveBeforeABuildIsRefusedLikeTheWindows)
{
    WorkingState state;
    const TempFolder folder;
    try {
        StepContext context;
        context.outputFolder = utf8Text(folder.path());
        // An unbuilt state makes the save fail with the window's message, whose 'N/A' is the value
        // that could not be read as an integer.
        stepInfo(Step::Save).run(state, context);
        ADD_FAILURE() << "saved";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "'N/A' n'est pas une valeur entière correcte");
    }
    EXPECT_TRUE(folder.names().empty());
}

TEST(BatchSteps, LoadersReplaceOnlyThePlanesGiven)
{
    const TempFolder folder;
    testing::writeLevelFiles(level16(), folder.path());
    const std::string background = utf8Text(folder / "background.bmp");

    WorkingState state;
    // An empty path means the plane is not given.
    loadPlanes(state, utf8Text(folder / "sprites.bmp"), "", "");
    EXPECT_TRUE(state.Image1.surface() == level16().sprite);
    EXPECT_EQ(state.Image1.width(), level16().sprite.width());
    // The planes not given are the window's blank ones.
    EXPECT_FALSE(state.Image2.hasPicture());
    EXPECT_FALSE(state.Image3.hasPicture());
    // A plane not given is the blank white one, 105 x 105 pixels.
    EXPECT_TRUE(state.Image2.surface() == Surface(105, 105, White));

    WorkingState all;
    loadPlanes(all, utf8Text(folder / "sprites.bmp"), background, utf8Text(folder / "full.bmp"));
    EXPECT_TRUE(all.Image2.surface() == level16().background);
    EXPECT_TRUE(all.Image3.surface() == level16().full);

    // Every picture is looked at before any is decoded: a missing or broken
    // one leaves every plane as it was.
    testing::writeBytes(folder / "broken.bmp", Bytes { 'X', 'X', 0, 0 });
    // The bad picture is the last one, the full plane, yet the good sprite and background pictures
    // before it are not loaded either.
    for (const char* bad : { "absent.bmp", "broken.bmp" }) {
        WorkingState stopped;
        EXPECT_THROW(
            loadPlanes(stopped, utf8Text(folder / "sprites.bmp"), background, utf8Text(folder / bad)), Error);
        EXPECT_FALSE(stopped.Image1.hasPicture());
        EXPECT_FALSE(stopped.Image2.hasPicture());
    }
}

TEST(BatchSteps, FullPlaneIsWrittenAsABitmapThatReadsBack)
{
    WorkingState state;
    loadInto(state, true);
    Settings settings;
    // A Ti92 preview with a white mask paints Image3, the full plane that writeFullPlane writes
    // out.
    settings.mask = MaskChoice::White;
    previewCommand(state, Preview::Ti92, settings);
    const TempFolder folder;
    writeFullPlane(state, utf8Text(folder / "apercu.bmp"));
    const Surface read = testing::readBmp(folder / "apercu.bmp");
    // The written bitmap reads back as the same surface, pixel for pixel.
    EXPECT_TRUE(read == state.Image3.surface());
    EXPECT_EQ(folder.names(), std::set<std::string>({ "apercu.bmp" }));
}

TEST(BatchSteps, FullPlaneIntoAMissingFolderLeavesNothing)
{
    WorkingState state;
    const TempFolder folder;
    // A fresh state's full plane, into a folder that does not exist: it throws, and neither folder
    // nor file is made.
    EXPECT_THROW(writeFullPlane(state, utf8Text(folder / "absent" / "apercu.bmp")), Error);
    EXPECT_TRUE(folder.names().empty());
}

// The road as a whole.

RoadRequest roadOptions(const TempFolder& inputs, const TempFolder& output)
{
    // Writes sprites.bmp, background.bmp and full.bmp into `inputs`.
    testing::writeLevelFiles(level16(), inputs.path());
    // The other fields keep their defaults: tile size 16, base name Demo and the default steps, as
    // the default road test relies on.
    RoadRequest options;
    options.spritePicture = utf8Text(inputs / "sprites.bmp");
    options.backgroundPicture = utf8Text(inputs / "background.bmp");
    options.fullPicture = utf8Text(inputs / "full.bmp");
    options.outputFolder = utf8Text(output.path());
    return options;
}

// The handlers capture `this`, so the log must outlive the road run and stay where it is once
// events() has been called.
struct EventLog {
    std::vector<std::string> lines;
    RoadEvents events()
    {
        RoadEvents e;
        e.stepStarted = [this](const std::string& label) { lines.push_back("start " + label); };
        e.stepFinished = [this] { lines.push_back("end"); };
        e.warning = [this](const std::string& text) { lines.push_back("warning " + text); };
        return e;
    }
};

TEST(BatchRoad, DefaultRoadIsTheWindowsOrderOfCommands)
{
    const TempFolder inputs, output, direct;
    const RoadRequest options = roadOptions(inputs, output);
    WorkingState state;
    EventLog log;
    std::vector<int> gauge;
    // The gauge's view records every percent it is set to, in order.
    state.CGauge1.setView([&](int percent) { gauge.push_back(percent); });
    const RoadOutcome outcome = runRoad(state, options, log.events());

    WorkingState manual;
    loadInto(manual, true);
    manual.TileSize = 16;
    const BuildReport report = buildMaps(manual, true);
    saveLevel(manual, "Demo", direct.path(), "");
    expectSamePlanes(state, manual);
    for (const std::string& name : levelFileNames("Demo"))
        EXPECT_EQ(readBytes(output / name), readBytes(direct / name)) << name;

    ASSERT_TRUE(outcome.lastBuild);
    EXPECT_EQ(outcome.lastBuild->sprite.count, report.sprite.count);
    EXPECT_EQ(outcome.lastBuild->background.count, report.background.count);
    EXPECT_EQ(outcome.filesWritten.size(), 4u);
    // Each step gives one start line with its label and one end line, in the order the steps run.
    EXPECT_EQ(log.lines,
        std::vector<std::string>({ "start Détourage des sprites", "end", "start Conversion en quatre gris",
            "end", "start Application du masque virtuel", "end", "start Construction des cartes", "end",
            "start Enregistrement des fichiers", "end" }));
    // The build's gauge goes through 50 and back to 0 like the window's.
    EXPECT_NE(std::find(gauge.begin(), gauge.end(), 50), gauge.end());
    // Asserted first, because back() on an empty vector is undefined.
    ASSERT_FALSE(gauge.empty());
    EXPECT_EQ(gauge.back(), 0);
}

TEST(BatchRoad, StepsRunInTheOrderGivenRepeatsIncluded)
{
    const TempFolder inputs, output;
    RoadRequest options = roadOptions(inputs, output);
    options.settings.mask = MaskChoice::White;
    // The steps replace the default ones: greys twice, a Ti89 preview before the cut-out, and no
    // save.
    options.steps = { Step::FourGreys, Step::FourGreys, Step::PreviewTi89, Step::CutOut, Step::VirtualMask,
        Step::Build };
    WorkingState state;
    const RoadOutcome outcome = runRoad(state, options, RoadEvents {});

    // The same commands by hand: the second conversion changes the greys
    // again, and the cut-out compares against the preview.
    WorkingState manual;
    // Unprepared, since the road runs only the steps given.
    loadInto(manual, false);
    for (int i = 0; i < 2; ++i)
        convertToFourGreys(manual.Image1.surface(), manual.Image2.surface(), Thresholds {}, manual.CGauge1);
    previewOnCalculator(manual.Image1.surface(), manual.Image2.surface(), manual.Image3.surface(),
        MaskChoice::White, Ti89Palette, manual.CGauge1);
    cutOutSprites(manual.Image1.surface(), manual.Image3.surface(), manual.CGauge1);
    applyVirtualMask(manual.Image1.surface(), MaskChoice::White, manual.CGauge1);
    expectSamePlanes(state, manual);
    // The build ran, so there are counts; with no save, nothing is written.
    EXPECT_TRUE(outcome.lastBuild);
    EXPECT_TRUE(outcome.filesWritten.empty());
    EXPECT_TRUE(output.names().empty());
}

TEST(BatchRoad, PreviewsFollowTheStepsAndAreWrittenInOrder)
{
    const TempFolder inputs, output;
    RoadRequest options = roadOptions(inputs, output);
    // Each preview pairs a step with the file it is written to.
    options.previews = { { Step::PreviewReal, utf8Text(output / "reel.bmp") },
        { Step::PreviewTi89, utf8Text(output / "ti89.bmp") } };
    WorkingState state;
    EventLog log;
    const RoadOutcome outcome = runRoad(state, options, log.events());

    WorkingState manual;
    loadInto(manual, true);
    // Each preview repaints Image3, so each file is compared just after its own preview, Real and
    // then Ti89.
    previewTrueColours(manual.Image1.surface(), manual.Image2.surface(), manual.Image3.surface(),
        MaskChoice::Black, manual.CGauge1);
    EXPECT_TRUE(testing::readBmp(output / "reel.bmp") == manual.Image3.surface());
    previewOnCalculator(manual.Image1.surface(), manual.Image2.surface(), manual.Image3.surface(),
        MaskChoice::Black, Ti89Palette, manual.CGauge1);
    EXPECT_TRUE(testing::readBmp(output / "ti89.bmp") == manual.Image3.surface());

    // The four level files come first, then the previews in the order given, at indices 4 and 5.
    ASSERT_EQ(outcome.filesWritten.size(), 6u);
    EXPECT_EQ(outcome.filesWritten[4], utf8Text(output / "reel.bmp"));
    EXPECT_EQ(outcome.filesWritten[5], utf8Text(output / "ti89.bmp"));
    // The last four log lines are the two previews' start and end pairs.
    ASSERT_GE(log.lines.size(), 4u);
    EXPECT_EQ(log.lines[log.lines.size() - 4], "start Aperçu réel");
    EXPECT_EQ(log.lines[log.lines.size() - 2], "start Aperçu Ti89");
}

TEST(BatchRoad, OverflowWarnsThenTheSaveRefusesWritingNothing)
{
    const TempFolder inputs, output;
    // 576 cells at 32 pixels, every one its own: more than the 511 a strip
    // holds.
    testing::writeBytes(inputs / "grand.bmp", encodeBmp24(testing::distinctPlane(768, 768, 32)));
    RoadRequest options;
    options.spritePicture = utf8Text(inputs / "grand.bmp");
    options.outputFolder = utf8Text(output.path());
    options.tileSize = 32;
    options.steps = { Step::Build, Step::Save };
    WorkingState state;
    EventLog log;
    try {
        // The road throws at the save, after the build's warning.
        runRoad(state, options, log.events());
        ADD_FAILURE() << "saved";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(),
            "Trop de tuiles dans le plan de sprites : 576 tuiles distinctes pour une limite de 511 en tuiles "
            "de 32 pixels ; aucun fichier n'a été modifié");
    }
    BuildReport report;
    report.sprite = { 576, 511 };
    report.background = { 1, 511 };
    // The refused save's step ends all the same: a step announced always
    // ends, the progress line with it.
    EXPECT_EQ(log.lines,
        std::vector<std::string>({ "start Construction des cartes", "end",
            "warning " + overflowWarning(report), "start Enregistrement des fichiers", "end" }));
    EXPECT_TRUE(output.names().empty());
}

TEST(BatchRoad, AFailingOutputFolderLeavesEveryFileAsItWas)
{
    const TempFolder inputs, output;
    RoadRequest options = roadOptions(inputs, output);
    // Files of an earlier save, one of them made read-only: the save
    // refuses before touching any.
    const auto names = levelFileNames("Demo");
    for (const std::string& name : names)
        testing::writeBytes(output / name, Bytes { 1, 2, 3 });
    // The third file loses its owner write permission, so the save cannot replace it.
    std::filesystem::permissions(
        output / names[2], std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    WorkingState state;
    // The save refuses before touching any file, so all four keep their three bytes.
    EXPECT_THROW(runRoad(state, options, RoadEvents {}), Error);
    for (const std::string& name : names)
        EXPECT_EQ(readBytes(output / name), Bytes({ 1, 2, 3 })) << name;
    EXPECT_EQ(output.names().size(), 4u);

    // A folder that is not there: nothing is made anywhere.
    options.outputFolder = utf8Text(output / "absent");
    WorkingState again;
    EXPECT_THROW(runRoad(again, options, RoadEvents {}), Error);
    // Still four names: the missing folder was not created.
    EXPECT_EQ(output.names().size(), 4u);
}

TEST(BatchRoad, APreviewThatCannotBeWrittenLeavesTheSavedFilesWhole)
{
    const TempFolder inputs, output;
    RoadRequest options = roadOptions(inputs, output);
    // The preview goes into a missing subfolder; the save runs first and succeeds.
    options.previews = { { Step::PreviewTi89, utf8Text(output / "absent" / "p.bmp") } };
    WorkingState state;
    const auto names = levelFileNames("Demo");
    try {
        runRoad(state, options, RoadEvents {});
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // The message says the level's files were written.
        std::string written;
        for (const std::string& name : names)
            written += (written.empty() ? "" : ", ") + utf8Text(output / name);
        // The message lists the level files already written, in full, joined with ", ".
        EXPECT_NE(std::string(error.what()).find(" ; fichiers déjà écrits, complets : " + written),
            std::string::npos)
            << error.what();
    }
    // The save came first and is complete; the preview left nothing.
    EXPECT_EQ(output.names(), std::set<std::string>(names.begin(), names.end()));
    // The first level file is 2 bytes for each of 7 x 5, numbers tied to those given to
    // trueColourLevel.
    EXPECT_EQ(readBytes(output / names[0]).size(), 2u * 7 * 5);
}

#ifdef QUILBRIX_HAS_PNG
// The sample level from PNG copies of its pictures gives the files the
// bitmaps give, byte for byte, and so do its previews written as PNG.
TEST(BatchRoad, PngPicturesGiveTheBitmapsFiles)
{
    const TempFolder copies, fromBmp, fromPng;
    RoadRequest bmp;
    bmp.spritePicture = QUILBRIX_SAMPLES "/sprites.bmp";
    bmp.backgroundPicture = QUILBRIX_SAMPLES "/background.bmp";
    bmp.fullPicture = QUILBRIX_SAMPLES "/full.bmp";
    RoadRequest png = bmp;
    // Each picture is re-encoded as PNG under the same stem in `copies`, and the PNG request is
    // pointed at the copy.
    for (std::string* picture : { &png.spritePicture, &png.backgroundPicture, &png.fullPicture }) {
        const std::string name = std::filesystem::path(*picture).stem().string() + ".png";
        testing::writeBytes(copies / name, encodePng(testing::readBmp(*picture)));
        *picture = utf8Text(copies / name);
    }
    // Each tile size writes into the same two folders, replacing the previous size's files, which
    // share the same names.
    for (const int tileSize : TileSizes) {
        bmp.tileSize = png.tileSize = tileSize;
        bmp.outputFolder = utf8Text(fromBmp.path());
        png.outputFolder = utf8Text(fromPng.path());
        bmp.previews = { { Step::PreviewTi92, utf8Text(fromBmp / "apercu.png") } };
        png.previews = { { Step::PreviewTi92, utf8Text(fromPng / "apercu.png") } };
        WorkingState a, b;
        runRoad(a, bmp, RoadEvents {});
        runRoad(b, png, RoadEvents {});
        for (const std::string& name : fromBmp.names())
            EXPECT_EQ(readBytes(fromBmp / name), readBytes(fromPng / name)) << name << " at " << tileSize;
        EXPECT_EQ(fromBmp.names(), fromPng.names());
        // The PNG preview decodes back to the road's full plane.
        EXPECT_TRUE(decodePng(readBytes(fromPng / "apercu.png").data(), readBytes(fromPng / "apercu.png").size())
            == b.Image3.surface());
    }
}

#endif

} // namespace
} // namespace quilbrix

// Speed of quilbrix-batch's road on a 2048 × 2048 level: each step on its
// own, as the road meets it, and the whole road from the three picture
// files to the four level files, as one run of the program does it.
#include "bench_level.h"

#include "base/input_file.h"
#include "batch/decode.h"
#include "export/saved_level.h"
#include "road/road.h"
#include "export/file_name.h"
#include "export/save.h"
#include "pictures/bmp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

namespace quilbrix {
namespace {

constexpr int Side = 2048;
constexpr int Tile = 16;

// With repetitions, the fastest run besides mean and median: the machine
// may be busy with other work, which only ever adds time.
double fastest(const std::vector<double>& runs)
{
    return *std::min_element(runs.begin(), runs.end());
}

// The level's three pictures: a background of 300 tile patterns in random
// orientations, figures of 100 other patterns over a fifth of its cells in
// the full plane, and the same figures on a flat blue ground in the sprite
// plane.
const bench::Level& level()
{
    static const bench::Level level = bench::makeLevel(Side, Tile, 300, 100, 2048);
    return level;
}

// The level's pictures as files, and a folder for the level files, for as
// long as the benchmarks run.
struct Files {
    std::filesystem::path folder;
    std::string sprites, background, full;

    Files()
    {
        std::random_device seed;
        folder = std::filesystem::temp_directory_path() / ("quilbrix-batch-bench-" + std::to_string(seed()));
        std::filesystem::create_directories(folder);
        const auto write = [&](const char* name, const Surface& picture) {
            const std::vector<std::uint8_t> bytes = encodeBmp24(picture);
            std::ofstream(folder / name, std::ios::binary)
                .write(
                    reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            return utf8Text(folder / name);
        };
        sprites = write("sprites.bmp", level().sprite);
        background = write("background.bmp", level().background);
        full = write("full.bmp", level().full);
    }
    ~Files()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const Files& files()
{
    static const Files f;
    return f;
}

RoadRequest roadOptions()
{
    RoadRequest options;
    options.spritePicture = files().sprites;
    options.backgroundPicture = files().background;
    options.fullPicture = files().full;
    options.outputFolder = utf8Text(files().folder);
    return options;
}

// The state as the road leaves it after the steps before `step`.
void prepare(WorkingState& state, Step step)
{
    state.Image1.load(level().sprite);
    state.Image2.load(level().background);
    state.Image3.load(level().full);
    for (const Step before : DefaultSteps) {
        if (before == step)
            return;
        StepContext context;
        stepInfo(before).run(state, context);
    }
}

// Each step changes the planes, so every run starts from a state prepared
// anew, outside the timing; the build also makes the strips and matrices,
// as it does once in each run of the program.
template <class Run> void timeStep(benchmark::State& bench, Step step, Run&& run)
{
    for (auto _ : bench) {
        bench.PauseTiming();
        auto state = std::make_unique<WorkingState>();
        prepare(*state, step);
        bench.ResumeTiming();
        run(*state);
        bench.PauseTiming();
        state.reset();
        bench.ResumeTiming();
    }
}

// The floor of the road: the three picture files read, as `cat` reads them
// (from the system's cache once the first run has read them).
void BM_Batch_0_ReadFiles(benchmark::State& bench)
{
    std::vector<std::uint8_t> buffer(std::size_t { 1 } << 20);
    for (auto _ : bench)
        for (const std::string* file : { &files().sprites, &files().background, &files().full }) {
            const InputFile in(pathFromUtf8(*file));
            for (std::uint64_t at = 0; at < in.size(); at += buffer.size())
                benchmark::DoNotOptimize(in.readAt(at, buffer.data(), buffer.size()));
        }
}
BENCHMARK(BM_Batch_0_ReadFiles)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Batch_1_LoadPictures(benchmark::State& bench)
{
    files();
    for (auto _ : bench) {
        WorkingState state;
        loadPlanes(state, files().sprites, files().background, files().full);
        benchmark::DoNotOptimize(state.Image1.surface().row(0));
    }
}
BENCHMARK(BM_Batch_1_LoadPictures)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Batch_2_CutOut(benchmark::State& bench)
{
    timeStep(bench, Step::CutOut, [](WorkingState& s) { cutOutCommand(s); });
}
BENCHMARK(BM_Batch_2_CutOut)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Batch_3_FourGreys(benchmark::State& bench)
{
    timeStep(bench, Step::FourGreys, [](WorkingState& s) { fourGreysCommand(s, Settings {}); });
}
BENCHMARK(BM_Batch_3_FourGreys)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Batch_4_VirtualMask(benchmark::State& bench)
{
    timeStep(bench, Step::VirtualMask, [](WorkingState& s) { virtualMaskCommand(s, Settings {}); });
}
BENCHMARK(BM_Batch_4_VirtualMask)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Batch_5_Build(benchmark::State& bench)
{
    BuildReport report;
    timeStep(bench, Step::Build, [&](WorkingState& s) { report = buildCommand(s, Settings {}); });
    bench.counters["sprite_tiles"] = report.sprite.count;
    bench.counters["background_tiles"] = report.background.count;
}
BENCHMARK(BM_Batch_5_Build)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The system's file calls without the waits for stable storage: what a
// save cost before it flushed its files and synced its folder.
class UnflushedFiles final : public FileLayer {
public:
    std::error_code create(const std::filesystem::path& p, const std::filesystem::path& m, Handle& h) override
    {
        return systemFiles().create(p, m, h);
    }
    std::error_code write(Handle h, const std::uint8_t* b, std::size_t n) override
    {
        return systemFiles().write(h, b, n);
    }
    std::error_code flush(Handle) override { return {}; }
    std::error_code close(Handle h) override { return systemFiles().close(h); }
    std::error_code rename(const std::filesystem::path& a, const std::filesystem::path& b) override
    {
        return systemFiles().rename(a, b);
    }
    std::error_code remove(const std::filesystem::path& p) override { return systemFiles().remove(p); }
    std::error_code syncFolder(const std::filesystem::path&) override { return {}; }
};

void BM_Batch_6_Save(benchmark::State& bench)
{
    // The save changes nothing in the state: one build serves every run.
    // Each run replaces the four files the previous one wrote, flushing
    // them to the disk, as a save does.
    WorkingState state;
    prepare(state, Step::Save);
    for (auto _ : bench)
        benchmark::DoNotOptimize(saveLevel(state, "Demo", files().folder, files().sprites));
}
BENCHMARK(BM_Batch_6_Save)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The same save without waiting for stable storage, to show what the
// flushes cost.
void BM_Batch_6_SaveUnflushed(benchmark::State& bench)
{
    WorkingState state;
    prepare(state, Step::Save);
    UnflushedFiles unflushed;
    for (auto _ : bench)
        benchmark::DoNotOptimize(saveLevel(state, "Demo", files().folder, files().sprites, unflushed));
}
BENCHMARK(BM_Batch_6_SaveUnflushed)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The same two on the sample level, 256 × 160 at 16 pixels.
void sampleSave(benchmark::State& bench, FileLayer& layer)
{
    WorkingState state;
    RoadRequest options;
    options.spritePicture = QUILBRIX_SAMPLES "/sprites.bmp";
    options.backgroundPicture = QUILBRIX_SAMPLES "/background.bmp";
    options.fullPicture = QUILBRIX_SAMPLES "/full.bmp";
    options.steps = { Step::CutOut, Step::FourGreys, Step::VirtualMask, Step::Build };
    runRoad(state, options, RoadEvents {});
    for (auto _ : bench)
        benchmark::DoNotOptimize(saveLevel(state, "Sample", files().folder, options.spritePicture, layer));
}

void BM_Save_SampleLevel(benchmark::State& bench)
{
    sampleSave(bench, systemFiles());
}
BENCHMARK(BM_Save_SampleLevel)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

void BM_Save_SampleLevelUnflushed(benchmark::State& bench)
{
    UnflushedFiles unflushed;
    sampleSave(bench, unflushed);
}
BENCHMARK(BM_Save_SampleLevelUnflushed)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// One run of `quilbrix-batch --sprites ... --background ... --full ...`:
// the pictures read band by band, the five steps, the four files written.
void BM_Batch_7_WholeRoad(benchmark::State& bench)
{
    const RoadRequest options = roadOptions();
    for (auto _ : bench) {
        WorkingState state;
        benchmark::DoNotOptimize(runBandedRoad(state, options, RoadEvents {}));
    }
}
BENCHMARK(BM_Batch_7_WholeRoad)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The same road on whole planes, as the window holds them: each picture
// loaded, then each step over the planes.
void BM_Batch_7_WholeRoadOnPlanes(benchmark::State& bench)
{
    const RoadRequest options = roadOptions();
    for (auto _ : bench) {
        WorkingState state;
        benchmark::DoNotOptimize(runRoad(state, options, RoadEvents {}));
    }
}
BENCHMARK(BM_Batch_7_WholeRoadOnPlanes)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// `quilbrix-batch --decode --plane-size 2048x2048` on the files of the road.
void BM_Batch_8_Decode(benchmark::State& bench)
{
    WorkingState state;
    runRoad(state, roadOptions(), RoadEvents {});
    const PlaneSize size { Side, Side };
    for (auto _ : bench)
        benchmark::DoNotOptimize(decodeLevel("Demo", utf8Text(files().folder), size, size, Tile));
}
BENCHMARK(BM_Batch_8_Decode)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// What the window pays, and the batch does not, to show both matrices of a
// 2048 × 2048 build at 16 pixels: drawn when first looked at.
void BM_Batch_9_DrawMatrices(benchmark::State& bench)
{
    for (auto _ : bench) {
        bench.PauseTiming();
        auto state = std::make_unique<WorkingState>();
        prepare(*state, Step::Save);
        bench.ResumeTiming();
        benchmark::DoNotOptimize(state->Image8.picture());
        benchmark::DoNotOptimize(state->Image9.picture());
        bench.PauseTiming();
        state.reset();
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_Batch_9_DrawMatrices)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", fastest);

// The cases measured against rgbgfx: `--steps build,save` on one plane of
// four greys, the other planes blank.
void roadBuildSave(benchmark::State& bench, const Surface& plane, int tileSize)
{
    const std::filesystem::path picture = files().folder / "plane.bmp";
    {
        const std::vector<std::uint8_t> bytes = encodeBmp24(plane);
        std::ofstream(picture, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    RoadRequest options;
    options.spritePicture = utf8Text(picture);
    options.outputFolder = utf8Text(files().folder);
    options.tileSize = tileSize;
    options.steps = { Step::Build, Step::Save };
    for (auto _ : bench) {
        WorkingState state;
        benchmark::DoNotOptimize(runBandedRoad(state, options, RoadEvents {}));
    }
}

void BM_Road_256_Distinct_T8_BuildSave(benchmark::State& bench)
{
    roadBuildSave(bench, bench::tilePlane(256, 8, 0, 7), 8);
}
BENCHMARK(BM_Road_256_Distinct_T8_BuildSave)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

void BM_Road_2048_200Tiles_T8_BuildSave(benchmark::State& bench)
{
    roadBuildSave(bench, bench::tilePlane(2048, 8, 200, 7), 8);
}
BENCHMARK(BM_Road_2048_200Tiles_T8_BuildSave)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

} // namespace
} // namespace quilbrix

#include "batch/batch_levels.h"

#include "base/error.h"
#include "road/road.h"
#ifdef QUILBRIX_HAS_PNG
#include "pictures/png.h"
#endif
#include "pictures/little_endian.h"

#include <gtest/gtest.h>

namespace quilbrix {
namespace {

using testing::Bytes;
using testing::readBytes;
using testing::TempFolder;

// The same pixels as a top-down bitmap: the height negated and the rows in
// the other order.
Bytes topDown(const Bytes& bottomUp)
{
    const auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(
            bottomUp[at] | (bottomUp[at + 1] << 8) | (bottomUp[at + 2] << 16) | (bottomUp[at + 3] << 24));
    };
    const std::uint32_t offset = le32(10);
    const auto width = static_cast<std::int32_t>(le32(18));
    const auto height = static_cast<std::int32_t>(le32(22));
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    Bytes out(bottomUp.begin(), bottomUp.begin() + offset);
    const std::uint32_t negated = static_cast<std::uint32_t>(-height);
    for (int i = 0; i < 4; ++i)
        out[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(negated >> (8 * i));
    for (int r = height - 1; r >= 0; --r) {
        const auto row = bottomUp.begin() + offset + static_cast<std::ptrdiff_t>(stride) * r;
        out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    return out;
}

// The file and information headers of an 8-bit bottom-up bitmap of
// `colours` palette entries (which the caller appends, then the pixels),
// `compression` 0 (none) or 1 (RLE8), its pixel data `imageBytes` long.
Bytes bitmapHeader8(int width, int height, std::uint32_t colours, std::uint32_t compression, std::uint32_t imageBytes)
{
    const std::uint32_t offset = 14 + 40 + 4 * colours;
    Bytes out { 'B', 'M' };
    testing::put32(out, offset + imageBytes);
    testing::put32(out, 0);
    testing::put32(out, offset);
    testing::put32(out, 40);
    testing::put32(out, static_cast<std::uint32_t>(width));
    testing::put32(out, static_cast<std::uint32_t>(height));
    testing::put16(out, 1);
    testing::put16(out, 8);
    testing::put32(out, compression);
    testing::put32(out, compression == 0 ? 0 : imageBytes);
    testing::put32(out, 0);
    testing::put32(out, 0);
    testing::put32(out, colours);
    testing::put32(out, 0);
    return out;
}

// An 8-bit bitmap of `width` × `height` with a palette of two entries,
// every index 0 but one of 7 at (x, y): outside the palette.
Bytes paletteBitmapWithBadIndex(int width, int height, int x, int y)
{
    const auto stride = static_cast<std::uint32_t>((width + 3) / 4 * 4);
    Bytes out = bitmapHeader8(width, height, 2, 0, stride * static_cast<std::uint32_t>(height));
    testing::put32(out, 0x00102030);
    testing::put32(out, 0x00FFFFFF);
    for (int r = height - 1; r >= 0; --r)
        for (std::uint32_t c = 0; c < stride; ++c)
            out.push_back(r == y && static_cast<int>(c) == x ? 7 : 0);
    return out;
}

// An 8-bit run-length bitmap of `width` × `height` with four palette
// entries, its rows in runs of every length; index 9 (outside the palette)
// in row `badRow` from the top, unless it is -1.
Bytes rleBitmap(int width, int height, int badRow)
{
    Bytes runs;
    for (int r = height - 1; r >= 0; --r) {
        for (int x = 0; x < width;) {
            const int n = std::min(width - x, 1 + (x + r) % 7);
            runs.push_back(static_cast<std::uint8_t>(n));
            runs.push_back(static_cast<std::uint8_t>(r == badRow ? 9 : (x + 3 * r) % 4));
            x += n;
        }
        runs.push_back(0);
        runs.push_back(0);
    }
    runs.push_back(0);
    runs.push_back(1);
    Bytes out = bitmapHeader8(width, height, 4, 1, static_cast<std::uint32_t>(runs.size()));
    for (const std::uint32_t c : { 0x00000000u, 0x00555555u, 0x00AAAAAAu, 0x00FFFFFFu })
        testing::put32(out, c);
    out.insert(out.end(), runs.begin(), runs.end());
    return out;
}

#ifdef QUILBRIX_HAS_PNG
// `picture` as a PNG whose pixel (x, y) has alpha `alpha`: an RGBA file of
// 8 bits, its rows unfiltered, written here with a stored deflate stream
// so that no compressor is needed.
Bytes pngWithAlpha(const Surface& picture, int x, int y, std::uint8_t alpha)
{
    Bytes raw;
    for (int r = 0; r < picture.height(); ++r) {
        raw.push_back(0);
        for (int c = 0; c < picture.width(); ++c) {
            const Colour colour = picture.pixel(c, r);
            raw.push_back(static_cast<std::uint8_t>(red(colour)));
            raw.push_back(static_cast<std::uint8_t>(green(colour)));
            raw.push_back(static_cast<std::uint8_t>(blue(colour)));
            raw.push_back(c == x && r == y ? alpha : 255);
        }
    }
    const auto crc = [](const Bytes& data, std::size_t from) {
        std::uint32_t value = 0xFFFFFFFFu;
        for (std::size_t i = from; i < data.size(); ++i) {
            value ^= data[i];
            for (int k = 0; k < 8; ++k)
                value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
        }
        return ~value;
    };
    const auto be32 = [](Bytes& out, std::uint32_t v) {
        for (int i = 3; i >= 0; --i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    Bytes file { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    const auto chunk = [&](const char* type, const Bytes& data) {
        be32(file, static_cast<std::uint32_t>(data.size()));
        const std::size_t start = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), data.begin(), data.end());
        be32(file, crc(file, start));
    };
    Bytes header;
    be32(header, static_cast<std::uint32_t>(picture.width()));
    be32(header, static_cast<std::uint32_t>(picture.height()));
    header.insert(header.end(), { 8, 6, 0, 0, 0 });
    chunk("IHDR", header);
    // zlib: stored blocks of at most 65535 bytes, then Adler-32.
    Bytes z { 0x78, 0x01 };
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
            raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    chunk("IDAT", z);
    chunk("IEND", {});
    return file;
}
#endif

enum class Kind { Bmp, TopDownBmp, Png };

struct Case {
    const char* name;
    int tileSize;
    int cols, rows, extra; // the level's cells, and pixels past them
    std::vector<Step> steps;
    Kind sprite, background, full;
    // The default settings, or the white mask, no mirrors and thresholds
    // out of order.
    bool otherSettings;
    std::vector<Step> previews = {}; // written as preview0.bmp, preview1.png, ...
    // Some pixels of the sprite and background planes in the four greys,
    // the others not: a calculator preview without the four greys step
    // paints the first and lets the full plane, as the preview before left
    // it, show under the others.
    bool someGreys = false;
};

std::vector<Case> cases()
{
    const std::vector<Step> road
        = { Step::CutOut, Step::FourGreys, Step::VirtualMask, Step::Build, Step::Save };
    return {
        { "default road", 16, 7, 5, 5, road, Kind::Bmp, Kind::Bmp, Kind::Bmp, false },
        // Each preview paints over what the one before left.
        { "previews", 8, 11, 6, 2, road, Kind::Bmp, Kind::TopDownBmp, Kind::Bmp, true,
            { Step::PreviewTi89, Step::PreviewReal, Step::PreviewTi92, Step::PreviewTi89 } },
        // Many bands, the sprite read from the top, the others from the
        // bottom.
        { "tall, mixed row orders", 8, 40, 90, 3, road, Kind::TopDownBmp, Kind::Bmp, Kind::TopDownBmp,
            false },
        { "steps reordered and repeated", 32, 5, 4, 31,
            { Step::FourGreys, Step::CutOut, Step::VirtualMask, Step::VirtualMask, Step::Build }, Kind::Bmp,
            Kind::Png, Kind::Bmp, true },
        { "build and save alone", 8, 9, 9, 0, { Step::Build, Step::Save }, Kind::Bmp, Kind::Bmp, Kind::Png,
            false, { Step::PreviewReal, Step::PreviewTi89 }, true },
        // Wider than a band's share: one cell row per band.
        { "wide", 32, 130, 2, 9, road, Kind::Bmp, Kind::TopDownBmp, Kind::Bmp, true },
        { "smaller than a cell", 16, 0, 0, 11, road, Kind::Bmp, Kind::Bmp, Kind::Bmp, false },
    };
}

void writePicture(const Surface& picture, Kind kind, const std::filesystem::path& file)
{
    if (kind == Kind::Png) {
#ifdef QUILBRIX_HAS_PNG
        testing::writeBytes(file, encodePng(picture));
#endif
        return;
    }
    const Bytes bytes = encodeBmp24(picture);
    testing::writeBytes(file, kind == Kind::TopDownBmp ? topDown(bytes) : bytes);
}

// Every other preview as PNG, where the program writes PNG.
const char* previewExtension(std::size_t i)
{
#ifdef QUILBRIX_HAS_PNG
    return i % 2 != 0 ? ".png" : ".bmp";
#else
    (void)i;
    return ".bmp";
#endif
}

const char* extensionOf(Kind kind)
{
    return kind == Kind::Png ? ".png" : ".bmp";
}

RoadRequest optionsFor(const Case& c, unsigned seed, const TempFolder& inputs)
{
    testing::TrueColourLevel level;
    if (c.cols == 0) {
        level.sprite = Surface(c.extra, c.extra, 0x123456);
        level.background = Surface(c.extra, c.extra, 0x654321);
        level.full = level.background;
    } else {
        level = testing::trueColourLevel(seed, c.tileSize, c.cols, c.rows, c.extra);
    }
    if (c.someGreys) {
        const Colour greys[] = { Black, DarkGrey, LightGrey, White };
        for (Surface* plane : { &level.sprite, &level.background })
            for (int y = 0; y < plane->height(); ++y)
                for (int x = (y % 3); x < plane->width(); x += 3)
                    plane->row(y)[x] = greys[static_cast<std::size_t>(x + y) % 4];
    }
    RoadRequest options;
    const struct {
        const Surface& picture;
        Kind kind;
        const char* name;
        std::string& path;
    } pictures[] = { { level.sprite, c.sprite, "sprites", options.spritePicture },
        { level.background, c.background, "background", options.backgroundPicture },
        { level.full, c.full, "full", options.fullPicture } };
    for (const auto& p : pictures) {
        const std::filesystem::path file = inputs / (std::string(p.name) + extensionOf(p.kind));
        writePicture(p.picture, p.kind, file);
        p.path = utf8Text(file);
    }
    options.tileSize = c.tileSize;
    options.steps = c.steps;
    if (c.otherSettings) {
        options.settings.mask = MaskChoice::White;
        options.settings.mirrorMatching = false;
        options.settings.thresholds = Thresholds { 300, 200, 600 };
    }
    return options;
}

void expectSameMaps(const std::optional<Map>& a, const std::optional<Map>& b)
{
    ASSERT_EQ(a.has_value(), b.has_value());
    if (!a)
        return;
    EXPECT_EQ(a->cols, b->cols);
    EXPECT_EQ(a->rows, b->rows);
    EXPECT_EQ(a->tileSize, b->tileSize);
    EXPECT_EQ(a->entries, b->entries);
}

TEST(BandedRoad, LeavesTheFilesMapsAndCountsOfTheRoad)
{
    unsigned seed = 40;
    for (const Case& c : cases()) {
#ifndef QUILBRIX_HAS_PNG
        if (c.sprite == Kind::Png || c.background == Kind::Png || c.full == Kind::Png)
            continue;
#endif
        SCOPED_TRACE(c.name);
        const TempFolder inputs, whole, banded;
        RoadRequest options = optionsFor(c, ++seed, inputs);
        const auto into = [&](const TempFolder& output) {
            options.outputFolder = utf8Text(output.path());
            options.previews.clear();
            for (std::size_t i = 0; i < c.previews.size(); ++i)
                options.previews.push_back({ c.previews[i],
                    utf8Text(output / ("preview" + std::to_string(i) + previewExtension(i))) });
        };
        into(whole);
        ASSERT_TRUE(roadFitsBands(options));
        WorkingState a, b;
        const RoadOutcome expected = runRoad(a, options, RoadEvents {});
        into(banded);
        const RoadOutcome got = runBandedRoad(b, options, RoadEvents {});

        EXPECT_EQ(whole.names().size(), (c.steps.back() == Step::Save ? 4u : 0u) + c.previews.size());
        EXPECT_EQ(whole.names(), banded.names());
        for (const std::string& name : whole.names())
            EXPECT_EQ(readBytes(whole / name), readBytes(banded / name)) << name;
        ASSERT_TRUE(got.lastBuild);
        EXPECT_EQ(got.lastBuild->sprite.count, expected.lastBuild->sprite.count);
        EXPECT_EQ(got.lastBuild->background.count, expected.lastBuild->background.count);
        EXPECT_EQ(got.filesWritten.size(), expected.filesWritten.size());
        expectSameMaps(a.SpriteMap, b.SpriteMap);
        expectSameMaps(a.BackgroundMap, b.BackgroundMap);
        EXPECT_EQ(a.spriteCount().caption, b.spriteCount().caption);
        EXPECT_EQ(a.backgroundCount().caption, b.backgroundCount().caption);
        EXPECT_EQ(a.TileSize, b.TileSize);
        // The planes were never held: the state keeps its blank ones.
        EXPECT_TRUE(b.Image1.surface() == WorkingState {}.Image1.surface());
    }
}

TEST(BandedRoad, TellsTheBandsThenTheBuildAndTheSave)
{
    const TempFolder inputs, output;
    RoadRequest options = optionsFor(cases()[0], 7, inputs);
    options.outputFolder = utf8Text(output.path());
    WorkingState state;
    std::vector<std::string> lines;
    RoadEvents events;
    events.stepStarted = [&](const std::string& label) { lines.push_back("start " + label); };
    events.stepFinished = [&] { lines.push_back("end"); };
    std::vector<int> gauge;
    state.CGauge1.setView([&](int percent) { gauge.push_back(percent); });
    runBandedRoad(state, options, events);
    EXPECT_EQ(lines,
        std::vector<std::string>({ "start Lecture et préparation des plans", "end",
            "start Construction des cartes", "end", "start Enregistrement des fichiers", "end" }));
    ASSERT_FALSE(gauge.empty());
    EXPECT_EQ(gauge.back(), 0);
}

// What cannot go by bands, or fails on the way, ends as the road ends:
// the same files, or the same message and no file.
TEST(BandedRoad, WhatCannotGoByBandsOrIsRefusedEndsAsTheRoadEnds)
{
    const Case c = cases()[0];
    const int width = c.cols * c.tileSize + c.extra;
    const int height = c.rows * c.tileSize + c.extra;
    const struct {
        const char* name;
        std::function<void(RoadRequest&, const TempFolder&)> spoil;
        bool fails;
    } spoilers[] = {
        { "bad index in a row no cell takes",
            [&](RoadRequest& options, const TempFolder& inputs) {
                testing::writeBytes(
                    inputs / "bad.bmp", paletteBitmapWithBadIndex(width, height, 3, height - 2));
                options.fullPicture = utf8Text(inputs / "bad.bmp");
            },
            true },
        { "bad index in the first row",
            [&](RoadRequest& options, const TempFolder& inputs) {
                testing::writeBytes(inputs / "bad.bmp", paletteBitmapWithBadIndex(width, height, 0, 0));
                options.backgroundPicture = utf8Text(inputs / "bad.bmp");
            },
            true },
        { "missing picture",
            [](RoadRequest& options, const TempFolder& inputs) {
                options.fullPicture = utf8Text(inputs / "absent.bmp");
            },
            true },
        { "preview into a missing folder, after the save",
            [](RoadRequest& options, const TempFolder&) {
                options.previews = { { Step::PreviewReal, "" } };
            },
            true },
#ifdef QUILBRIX_HAS_PNG
        // Faults of pixels wait for the end of their picture, so a fault
        // found earlier in a later picture is not the one told.
        { "PNG with partial alpha in its last pixel, background broken at its first row",
            [&](RoadRequest& options, const TempFolder& inputs) {
                Surface picture(width, height, 0x102030);
                testing::writeBytes(inputs / "alpha.png", pngWithAlpha(picture, width - 1, height - 1, 128));
                testing::writeBytes(inputs / "bad.bmp", paletteBitmapWithBadIndex(width, height, 0, 0));
                options.spritePicture = utf8Text(inputs / "alpha.png");
                options.backgroundPicture = utf8Text(inputs / "bad.bmp");
            },
            true },
        { "PNG cut short, full plane broken at its first row",
            [&](RoadRequest& options, const TempFolder& inputs) {
                const Bytes png = encodePng(Surface(width, height, 0x405060));
                testing::writeBytes(inputs / "cut.png", Bytes(png.begin(), png.end() - 30));
                testing::writeBytes(inputs / "bad.bmp", paletteBitmapWithBadIndex(width, height, 2, 0));
                options.backgroundPicture = utf8Text(inputs / "cut.png");
                options.fullPicture = utf8Text(inputs / "bad.bmp");
            },
            true },
        { "PNG with bytes after IEND as the full plane",
            [&](RoadRequest& options, const TempFolder& inputs) {
                Bytes png = encodePng(Surface(width, height, 0x405060));
                png.push_back(0);
                testing::writeBytes(inputs / "after.png", png);
                options.fullPicture = utf8Text(inputs / "after.png");
            },
            true },
        { "PNG whose IHDR CRC is wrong, after a bad bitmap",
            [&](RoadRequest& options, const TempFolder& inputs) {
                Bytes png = encodePng(Surface(width, height, 0x405060));
                png[29] ^= 1;
                testing::writeBytes(inputs / "header.png", png);
                testing::writeBytes(inputs / "bad.bmp", paletteBitmapWithBadIndex(width, height, 0, 0));
                options.spritePicture = utf8Text(inputs / "bad.bmp");
                options.fullPicture = utf8Text(inputs / "header.png");
            },
            true },
        { "PNG from the top beside a run-length bitmap from the bottom",
            [&](RoadRequest& options, const TempFolder& inputs) {
                testing::writeBytes(inputs / "top.png", encodePng(Surface(width, height, 0x405060)));
                testing::writeBytes(inputs / "runs.bmp", rleBitmap(width, height, -1));
                options.spritePicture = utf8Text(inputs / "top.png");
                options.backgroundPicture = utf8Text(inputs / "runs.bmp");
            },
            false },
#endif
        { "run-length bitmap",
            [&](RoadRequest& options, const TempFolder& inputs) {
                testing::writeBytes(inputs / "runs.bmp", rleBitmap(width, height, -1));
                options.backgroundPicture = utf8Text(inputs / "runs.bmp");
            },
            false },
        { "run-length bitmap with a bad index in its top row, sprites broken at the bottom",
            [&](RoadRequest& options, const TempFolder& inputs) {
                testing::writeBytes(inputs / "runs.bmp", rleBitmap(width, height, 0));
                testing::writeBytes(inputs / "bad.bmp", paletteBitmapWithBadIndex(width, height, 1, height - 1));
                options.fullPicture = utf8Text(inputs / "runs.bmp");
                options.spritePicture = utf8Text(inputs / "bad.bmp");
            },
            true },
        { "run-length bitmap cut short",
            [&](RoadRequest& options, const TempFolder& inputs) {
                Bytes runs = rleBitmap(width, height, -1);
                runs.resize(runs.size() - 40);
                testing::writeBytes(inputs / "runs.bmp", runs);
                options.spritePicture = utf8Text(inputs / "runs.bmp");
            },
            true },
        { "pictures of different sizes",
            [](RoadRequest& options, const TempFolder& inputs) {
                testing::writeBytes(inputs / "small.bmp", encodeBmp24(Surface(40, 30, 0x808080)));
                options.backgroundPicture = utf8Text(inputs / "small.bmp");
            },
            false },
    };
    for (const auto& spoiler : spoilers) {
        SCOPED_TRACE(spoiler.name);
        const TempFolder inputs, whole, banded;
        RoadRequest options = optionsFor(c, 3, inputs);
        spoiler.spoil(options, inputs);
        const auto outcome = [&](auto road, const TempFolder& output) {
            const std::string folder = utf8Text(output.path());
            options.outputFolder = folder;
            for (PreviewOutput& preview : options.previews)
                preview.file = folder + "/absent/apercu.bmp";
            WorkingState state;
            try {
                road(state, options, RoadEvents {});
            } catch (const Error& error) {
                // The output folder named as one, whichever it is.
                std::string message = error.what();
                for (std::size_t at; (at = message.find(folder)) != std::string::npos;)
                    message.replace(at, folder.size(), "OUT");
                return message;
            }
            return std::string("no error");
        };
        const std::string expected = outcome(runRoad, whole);
        EXPECT_EQ(expected != "no error", spoiler.fails) << expected;
        EXPECT_EQ(outcome(runBandedRoad, banded), expected);
        EXPECT_EQ(whole.names(), banded.names());
        for (const std::string& name : whole.names())
            EXPECT_EQ(readBytes(whole / name), readBytes(banded / name)) << name;
    }
}

TEST(BandedRoad, FitsPreparationThenBuildWithTheThreePicturesPreviewsAfter)
{
    RoadRequest options;
    options.spritePicture = "s.bmp";
    options.backgroundPicture = "b.bmp";
    options.fullPicture = "f.bmp";
    const struct {
        std::vector<Step> steps;
        bool fits;
    } table[] = {
        { { Step::CutOut, Step::FourGreys, Step::VirtualMask, Step::Build, Step::Save }, true },
        { { Step::Build }, true },
        { { Step::VirtualMask, Step::CutOut, Step::Build }, true },
        { { Step::CutOut, Step::PreviewTi89, Step::Build }, false },
        { { Step::Build, Step::CutOut, Step::Build }, false },
        { { Step::Build, Step::Save, Step::Build }, false },
        { { Step::CutOut, Step::FourGreys }, false },
    };
    for (const auto& row : table) {
        options.steps = row.steps;
        EXPECT_EQ(roadFitsBands(options), row.fits) << ::testing::PrintToString(row.steps.size());
    }
    options.steps = DefaultSteps;
    EXPECT_TRUE(roadFitsBands(options));
    RoadRequest previewing = options;
    previewing.previews = { { Step::PreviewReal, "p.bmp" } };
    EXPECT_TRUE(roadFitsBands(previewing));
    RoadRequest noFull = options;
    noFull.fullPicture.clear();
    EXPECT_FALSE(roadFitsBands(noFull));
}

} // namespace
} // namespace quilbrix

/*
 * Tests loadPicture and PictureReader on real files in a throwaway folder. Extensions are matched
 * without regard to case. Other extensions, icons, metafiles, missing paths, folders, short files
 * and text are each refused with a fixed message. Hostile files are rejected from their path or
 * header alone. The sample level the project ships is then checked for its own promises: three
 * planes of one size, the full plane equal to the background under the sprites, every grey band
 * present, and tile builds that find repeats and mirrors.
 */
#include "base/error.h"
#include "pictures/bmp.h"
#include "pictures/picture_file.h"
#include "prepare/cut_out.h"
#include "state/map_entry.h"
#include "state/working_state.h"
#include "tiles/build.h"

#include <gtest/gtest.h>

#if defined(__unix__)
#include <sys/stat.h>
#endif

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace quilbrix {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed after
// each test.
class PictureFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device seed;
        // A random suffix keeps separate runs from sharing a folder.
        dir_ = fs::temp_directory_path() / ("quilbrix-picture-" + std::to_string(seed()));
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        // The error_code form keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // The UTF-8 path of `name` in the folder.
    std::string path(const std::string& name) const
    {
        // Going through u8string keeps names such as "arrière-plan.bmp" as UTF-8 bytes both in the
        // path and in the returned string.
        const std::u8string text = (dir_ / fs::path(std::u8string(name.begin(), name.end()))).u8string();
        return std::string(text.begin(), text.end());
    }

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const std::string p = path(name);
        std::ofstream out(fs::path(std::u8string(p.begin(), p.end())), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    std::string writeText(const std::string& name, const std::string& text) const
    {
        return write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }

    // Returns the Error text, or "(loaded)" when loading succeeds, so every refusal compares as a
    // string.
    static std::string messageOf(const std::string& p)
    {
        try {
            loadPicture(p);
        } catch (const Error& e) {
            return e.what();
        }
        return "(loaded)";
    }

    // One corner holds TransparentKey and the opposite one an odd colour, so a round trip that
    // loses either or flips a row shows up.
    static Surface sample()
    {
        Surface s(5, 3, DarkGrey);
        s.setPixel(0, 0, TransparentKey);
        s.setPixel(4, 2, 0x123456);
        return s;
    }

    fs::path dir_;
};

TEST_F(PictureFile, LoadsABitmapWhateverTheCaseOfItsExtension)
{
    for (const char* name : { "plan.bmp", "PLAN.BMP", "Plan.Bmp", "arrière-plan.bmp", "deux.points.bmp" }) {
        const std::string p = write(name, encodeBmp24(sample()));
        Surface got;
        ASSERT_NO_THROW(got = loadPicture(p)) << name << ": " << messageOf(p);
        EXPECT_EQ(got, sample()) << name;
    }
}

TEST_F(PictureFile, Refusals)
{
    const std::vector<std::uint8_t> bitmap = encodeBmp24(sample());
    struct Case {
        std::string path;
        std::string message;
    };
    // The extension shown is the file name's last one as written: "plan" and "plan." both give
    // "(.)", and "plan.bmp.bak" gives ".bak".
    const Case cases[] = {
        { write("plan.txt", bitmap), "Extension de fichier graphique inconnue (.txt)" },
        { write("plan.PNG", bitmap), "Extension de fichier graphique inconnue (.PNG)" },
        { write("plan", bitmap), "Extension de fichier graphique inconnue (.)" },
        { write("plan.", bitmap), "Extension de fichier graphique inconnue (.)" },
        { write("plan.bmp.bak", bitmap), "Extension de fichier graphique inconnue (.bak)" },
        // Icons and metafiles: no command could work on them.
        { write("icone.ico", bitmap), "Impossible de modifier que les images comportant un bitmap" },
        { write("ICONE.ICO", bitmap), "Impossible de modifier que les images comportant un bitmap" },
        { write("dessin.wmf", bitmap), "Impossible de modifier que les images comportant un bitmap" },
        { write("dessin.emf", bitmap), "Impossible de modifier que les images comportant un bitmap" },
        { path("absent.bmp"), "Impossible d'ouvrir le fichier " + path("absent.bmp") },
        { writeText("texte.bmp", "Ceci est un texte, pas une image.\n"), "Image bitmap incorrecte" },
        { write("court.bmp", std::vector<std::uint8_t>(bitmap.begin(), bitmap.begin() + 40)),
            "Erreur de lecture du flux" },
        { write("vide.bmp", {}), "Erreur de lecture du flux" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageOf(c.path), c.message) << c.path;
}

// Only the last path component's extension counts, so "images.bmp/plan" has none.
TEST_F(PictureFile, ADotInAFolderNameIsNoExtension)
{
    fs::create_directories(fs::path(path("images.bmp")));
    const std::string p = write("images.bmp/plan", encodeBmp24(sample()));
    EXPECT_EQ(messageOf(p), "Extension de fichier graphique inconnue (.)");
}

TEST_F(PictureFile, AFolderNamedLikeABitmapCannotBeOpened)
{
    fs::create_directories(fs::path(path("dossier.bmp")));
    EXPECT_EQ(messageOf(path("dossier.bmp")), "Impossible d'ouvrir le fichier " + path("dossier.bmp"));
}

TEST_F(PictureFile, AFileLargerThanAnyPictureIsRefusedUnread)
{
    // A sparse file: its size is set, its bytes never written.
    const std::string p = write("immense.bmp", encodeBmp24(sample()));
    std::error_code error;
    // The size is one byte over MaxPictureFileSize, which the message expects to be 1610612736.
    fs::resize_file(fs::path(p), MaxPictureFileSize + 1, error);
    if (error)
        GTEST_SKIP() << "cannot make a large sparse file here: " << error.message();
    EXPECT_EQ(messageOf(p), "Image trop grande : fichier de 1610612737 octets (1610612736 au plus)");
}

// Hostile files: each is refused from what the path names or from its
// header, before any pixel is read, and nothing ever waits. Large ones are
// sparse files, whose size costs no disk.
TEST_F(PictureFile, HostileFilesAreRefusedFromTheirHeader)
{
    // A 24-bit info header claiming `width` × `height` pixels, and
    // `paletteCount` palette entries at `bits` bits, at the head of a file
    // of `fileSize` bytes.
    const auto header = [&](const std::string& name, int bits, std::int32_t width, std::int32_t height,
                            std::uint32_t paletteCount, std::uint64_t fileSize) {
        // For 8 bits or fewer, 4 << bits bytes of zeroed palette room follow the 54 header bytes:
        // 8 bytes at 1 bit, 1024 at 8 bits.
        std::vector<std::uint8_t> b(54 + (bits <= 8 ? 4u << bits : 0), 0);
        const auto put = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        b[0] = 'B';
        b[1] = 'M';
        // The pixel offset points just past that palette room; the little-endian fields sit at
        // their info-header positions: header size 14, width 18, height 22, planes 26, bits 28,
        // palette count 46.
        put(10, static_cast<std::uint32_t>(b.size()));
        put(14, 40);
        put(18, static_cast<std::uint32_t>(width));
        put(22, static_cast<std::uint32_t>(height));
        b[26] = 1;
        b[28] = static_cast<std::uint8_t>(bits);
        put(46, paletteCount);
        const std::string p = write(name, b);
        std::error_code error;
        // The size is never below the bytes written; growing it adds unwritten zero bytes, and any
        // error here is ignored.
        fs::resize_file(fs::path(p), std::max<std::uint64_t>(fileSize, b.size()), error);
        return p;
    };
    const std::uint64_t huge = 1'400'000'000;
    const std::string notABitmap = writeText("pas-une-image.bmp", "XX");
    // 1.4 billion bytes stays under the file-size cap, so this file passes the size check and is
    // refused for its content.
    fs::resize_file(fs::path(notABitmap), huge);
    struct Case {
        std::string path;
        std::string message;
    };
    // For "promet-trop", 16384 pixels × 3 bytes is a 49152-byte row, already a multiple of 4;
    // 16384 such rows need 805,306,368 bytes, more than the 800,000,000 in the file. The palette
    // cases exceed the 2^bits entries their depth allows, or 256 at 8 bits.
    std::vector<Case> cases = {
        { notABitmap, "Image bitmap incorrecte" },
        { header("trop-grande.bmp", 24, 16385, 16385, 0, 16385ull * 16388 * 3),
            "Image trop grande : 16385 x 16385 pixels (16384 x 16384 au plus)" },
        { header("promet-trop.bmp", 24, 16384, 16384, 0, 800'000'000), "Erreur de lecture du flux" },
        { header("palette-immense.bmp", 8, 4, 4, 0x7FFFFFFF, 0), "Image bitmap incorrecte" },
        { header("palette-257.bmp", 8, 4, 4, 257, 0), "Image bitmap incorrecte" },
        { header("palette-3-sur-1-bit.bmp", 1, 4, 4, 3, 0), "Image bitmap incorrecte" },
        { header("palette-17-sur-4-bits.bmp", 4, 4, 4, 17, 0), "Image bitmap incorrecte" },
    };
    fs::create_directories(fs::path(path("dossier.bmp")));
    cases.push_back({ path("dossier.bmp"), "Impossible d'ouvrir le fichier " + path("dossier.bmp") });
#if defined(__unix__)
    // A FIFO with no writer, and a device behind a link: opening either for
    // reading would wait or never end.
    if (mkfifo(path("tube.bmp").c_str(), 0600) == 0)
        cases.push_back({ path("tube.bmp"), "Impossible d'ouvrir le fichier " + path("tube.bmp") });
    std::error_code linked;
    // A link to a device that never ends; the case is added only where the link could be made.
    fs::create_symlink("/dev/zero", fs::path(path("zero.bmp")), linked);
    if (!linked)
        cases.push_back({ path("zero.bmp"), "Impossible d'ouvrir le fichier " + path("zero.bmp") });
#endif
    for (const Case& c : cases) {
        // Besides loadPicture's message, the reader's constructor alone must throw for every case.
        EXPECT_EQ(messageOf(c.path), c.message) << c.path;
        // Refused as soon as it is opened, before any decoding.
        EXPECT_THROW(PictureReader { c.path }, Error) << c.path;
    }
}

// --- the sample level the project ships ---------------------------------------

std::string samplePath(const char* name)
{
    // The samples folder is reached from the fixtures folder by going two levels up.
    return std::string(QUILBRIX_FIXTURES "/../../samples/") + name;
}

int band(Colour c)
{
    const int b = brightness(c);
    // Four bands of brightness: below 100, below 170, below 300, and the rest; 150 falls in band
    // 1.
    return b < 100 ? 0 : b < 170 ? 1 : b < 300 ? 2 : 3;
}

class SampleLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT failing in SetUp stops the test before its body uses the surfaces.
        ASSERT_NO_THROW(sprites_ = loadPicture(samplePath("sprites.bmp")));
        ASSERT_NO_THROW(background_ = loadPicture(samplePath("background.bmp")));
        ASSERT_NO_THROW(full_ = loadPicture(samplePath("full.bmp")));
    }

    Surface sprites_, background_, full_;
};

TEST_F(SampleLevel, ThreePlanesOfOneSizeInWholeCells)
{
    for (const Surface* s : { &sprites_, &background_, &full_ }) {
        EXPECT_EQ(s->width(), sprites_.width());
        EXPECT_EQ(s->height(), sprites_.height());
    }
    // Sides that are multiples of 32 split into whole cells at 32 and also at any size dividing
    // 32.
    EXPECT_EQ(sprites_.width() % 32, 0);
    EXPECT_EQ(sprites_.height() % 32, 0);
}

// The full plane is the background with the sprites laid over it, and the
// sprite plane's backdrop differs from the scene everywhere, so the cut-out
// keeps exactly the sprites.
TEST_F(SampleLevel, FullPlaneIsTheBackgroundUnderTheSprites)
{
    // The top-left pixel is taken as the sprite plane's backdrop colour.
    const Colour backdrop = sprites_.pixel(0, 0);
    int spritePixels = 0;
    for (int y = 0; y < full_.height(); ++y)
        for (int x = 0; x < full_.width(); ++x) {
            const Colour s = sprites_.pixel(x, y);
            if (s == backdrop) {
                ASSERT_EQ(full_.pixel(x, y), background_.pixel(x, y)) << x << "," << y;
                ASSERT_NE(full_.pixel(x, y), backdrop) << x << "," << y;
            } else {
                ASSERT_EQ(full_.pixel(x, y), s) << x << "," << y;
                ++spritePixels;
            }
        }
    EXPECT_GT(spritePixels, 500);

    // Cutting out a copy leaves sprites_ unchanged for the comparison: each backdrop pixel must
    // become TransparentKey, every other pixel must stay as it is.
    Surface cut = sprites_;
    Gauge gauge;
    cutOutSprites(cut, full_, gauge);
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x)
            ASSERT_EQ(
                cut.pixel(x, y), sprites_.pixel(x, y) == backdrop ? TransparentKey : sprites_.pixel(x, y));
}

TEST_F(SampleLevel, BothPlanesCoverEveryGreyBand)
{
    const Colour backdrop = sprites_.pixel(0, 0);
    // Band counts for sprite pixels, which skip the backdrop, and for every background pixel.
    std::array<int, 4> inSprites {}, inBackground {};
    for (int y = 0; y < sprites_.height(); ++y)
        for (int x = 0; x < sprites_.width(); ++x) {
            if (sprites_.pixel(x, y) != backdrop)
                ++inSprites[static_cast<std::size_t>(band(sprites_.pixel(x, y)))];
            ++inBackground[static_cast<std::size_t>(band(background_.pixel(x, y)))];
        }
    for (std::size_t b = 0; b < 4; ++b) {
        EXPECT_GT(inSprites[b], 0) << "band " << b;
        EXPECT_GT(inBackground[b], 0) << "band " << b;
    }
}

// After the cut-out, the build finds tiles used as they are and mirrored
// in every way it can: in the sprite plane at every tile size, in the
// background at 8 and 16.
TEST_F(SampleLevel, BuildFindsRepeatsAndMirrors)
{
    for (int size : TileSizes) {
        // A fresh state per size, so maps from one size never carry into the next.
        WorkingState state;
        Surface cut = sprites_;
        Gauge gauge;
        cutOutSprites(cut, full_, gauge);
        state.Image1.load(cut);
        state.Image2.load(background_);
        state.TileSize = size;
        const BuildReport report = buildMaps(state, true);
        ASSERT_TRUE(state.SpriteMap && state.BackgroundMap);
        auto flagsFound = [](const Map& map) {
            std::array<int, 4> kinds {}; // as is, left-right, top-bottom, both
            // Each entry's two flip bits index its kind: horizontal adds 1 and vertical adds 2, so
            // both flips give 3.
            for (std::int32_t e : map.entries)
                ++kinds[static_cast<std::size_t>(
                    ((e & FlipHorizontal) ? 1 : 0) + ((e & FlipVertical) ? 2 : 0))];
            return kinds;
        };
        const auto sprite = flagsFound(*state.SpriteMap);
        const auto scene = flagsFound(*state.BackgroundMap);
        const int cells = static_cast<int>(state.SpriteMap->entries.size());
        // Fewer distinct sprite tiles than a quarter of the cells shows that repeats and mirrors
        // were merged.
        EXPECT_LT(report.sprite.count, cells / 4) << size;
        EXPECT_LT(report.background.count, cells) << size;
        EXPECT_GT(sprite[1], 0) << "sprite plane, left-right, size " << size;
        EXPECT_GT(sprite[2], 0) << "sprite plane, top-bottom, size " << size;
        // At 32, mirrored background tiles are not required.
        if (size < 32) {
            EXPECT_GT(scene[1], 0) << "background, left-right, size " << size;
            EXPECT_GT(scene[2], 0) << "background, top-bottom, size " << size;
            EXPECT_GT(scene[3], 0) << "background, both ways, size " << size;
        }
    }
}

} // namespace
} // namespace quilbrix

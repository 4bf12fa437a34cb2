// The PNG reader on broken files, each with its exact message, and the
// choice of reader by extension.
#include "base/error.h"
#include "pictures/picture_file.h"
#include "pictures/png.h"
#include "pictures/spng_library.h"
#include "fixture_names.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace quilbrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The CRC-32 of PNG chunks, bit by bit: the test's own, to mend a chunk
// after changing it.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(Bytes& file, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

Surface sample()
{
    Surface s(9, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            s.setPixel(x, y, rgb(x * 25, y * 80, 200 - x * 20));
    return s;
}

std::string messageOf(const Bytes& file)
{
    try {
        decodePng(file.data(), file.size());
    } catch (const Error& e) {
        return e.what();
    }
    return "(decoded)";
}

TEST(Png, BrokenFilesGiveTheirMessages)
{
    const Bytes good = encodePng(sample());
    // IHDR: length at 8, type at 12, width at 16, height at 20, CRC at 29.
    struct Case {
        const char* name;
        Bytes file;
        std::string message;
    };
    std::vector<Case> cases;
    Bytes signature = good;
    signature[1] = 'Q';
    cases.push_back({ "bad signature", signature, "Image PNG incorrecte : signature inconnue" });
    Bytes crc = good;
    crc[30] ^= 0x40;
    cases.push_back({ "bad CRC", crc, "Image PNG incorrecte : somme de contrôle fausse" });
    cases.push_back(
        { "file cut in its image data", Bytes(good.begin(), good.end() - 20), "Erreur de lecture du flux" });
    cases.push_back(
        { "file cut in its header", Bytes(good.begin(), good.begin() + 20), "Erreur de lecture du flux" });
    cases.push_back({ "empty file", Bytes {}, "Erreur de lecture du flux" });
    for (const auto& [width, height] : { std::pair { 16385u, 3u }, std::pair { 9u, 100000u } }) {
        Bytes huge = good;
        put32(huge, 16, width);
        put32(huge, 20, height);
        put32(huge, 29, crc32(huge.data() + 12, 17));
        cases.push_back({ "huge dimensions", huge,
            "Image trop grande : " + std::to_string(width) + " x " + std::to_string(height)
                + " pixels (16384 x 16384 au plus)" });
    }
    // Within the size cap, but far more rows than its few bytes can inflate
    // to: refused before its picture is allocated.
    Bytes claims = good;
    put32(claims, 16, 16000);
    put32(claims, 20, 16000);
    put32(claims, 29, crc32(claims.data() + 12, 17));
    cases.push_back({ "more pixels than the file can hold", claims, "Erreur de lecture du flux" });
    std::ifstream in(QUILBRIX_FIXTURES "/png-errors/partial-alpha.png", std::ios::binary);
    cases.push_back(
        { "partial alpha", Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            "Transparence partielle au pixel (6, 4) : seules les opacités 0 et 255 se traduisent en quatre "
            "gris" });
    for (const Case& c : cases)
        EXPECT_EQ(messageOf(c.file), c.message) << c.name;
}

// The files of the broken-file corpus, each beside the exact message it
// gives in a .err file.
class BrokenPng : public ::testing::TestWithParam<std::string> { };

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_P(BrokenPng, GivesItsMessageWholeAndByRows)
{
    const std::filesystem::path folder = QUILBRIX_FIXTURES "/png-errors";
    const Bytes file = readFile(folder / (GetParam() + ".png"));
    const std::string expected = testing::fixtureMessage(folder / (GetParam() + ".err"));
    ASSERT_FALSE(expected.empty()) << "no .err beside " << GetParam();
    EXPECT_EQ(messageOf(file), expected);

    // Read three rows at a time, as the road by bands reads it, the file
    // gives the same message.
    std::string byRows = "(decoded)";
    try {
        PngReader reader(
            [&file](std::uint64_t offset, std::uint8_t* into, std::size_t count) -> std::size_t {
                if (offset >= file.size())
                    return 0;
                const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(file.size() - offset));
                std::memcpy(into, file.data() + offset, n);
                return n;
            },
            file.size());
        if (reader.interlaced()) {
            reader.decode();
        } else {
            std::vector<Colour> band(static_cast<std::size_t>(reader.width()) * 3);
            for (int y = 0; y < reader.height(); y += 3)
                reader.decodeRows(std::min(3, reader.height() - y), band.data());
            reader.finish();
        }
    } catch (const Error& e) {
        byRows = e.what();
    }
    EXPECT_EQ(byRows, expected);
}

INSTANTIATE_TEST_SUITE_P(Png, BrokenPng,
    ::testing::ValuesIn(testing::fixtureNames(QUILBRIX_FIXTURES "/png-errors", ".png")), [](const auto& info) {
        std::string name = info.param;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The corpus of every colour type, depth and interlacing, read row by row
// and checked by this reader, gives the pixels of libspng's own decoding
// of the whole image to RGBA, alpha 0 as the key.
TEST(Png, RowsGiveTheWholeDecodingOfTheLibrary)
{
    const auto names = testing::fixtureNames(QUILBRIX_FIXTURES "/png", ".png");
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Bytes file = readFile(std::filesystem::path(QUILBRIX_FIXTURES "/png") / (name + ".png"));
        spng_ctx* context = spng().ctx_new(0);
        ASSERT_NE(context, nullptr);
        spng_ihdr header {};
        std::size_t size = 0;
        Bytes rgba;
        std::pair<const Bytes*, std::size_t> cursor(&file, 0);
        ASSERT_EQ(spng().set_png_stream(
                      context,
                      [](spng_ctx*, void* user, void* into, std::size_t length) {
                          auto& [data, at] = *static_cast<std::pair<const Bytes*, std::size_t>*>(user);
                          if (at + length > data->size())
                              return static_cast<int>(SPNG_IO_EOF);
                          std::memcpy(into, data->data() + at, length);
                          at += length;
                          return 0;
                      },
                      &cursor),
            0);
        ASSERT_EQ(spng().get_ihdr(context, &header), 0);
        ASSERT_EQ(spng().decoded_image_size(context, SPNG_FMT_RGBA8, &size), 0);
        rgba.resize(size);
        ASSERT_EQ(spng().decode_image(context, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS), 0);
        spng().ctx_free(context);

        const Surface picture = decodePng(file.data(), file.size());
        ASSERT_EQ(picture.width(), static_cast<int>(header.width));
        ASSERT_EQ(picture.height(), static_cast<int>(header.height));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * header.width + x) * 4;
                const Colour expected = p[3] == 0 ? TransparentKey : rgb(p[0], p[1], p[2]);
                ASSERT_EQ(picture.pixel(x, y), expected) << x << ", " << y;
            }
    }
}

// Random bytes after a good header never crash the reader: an error or a
// picture of the header's size.
TEST(Png, DamagedDataIsAnErrorOrAPicture)
{
    const Bytes good = encodePng(sample());
    std::mt19937 rng(12);
    for (int run = 0; run < 300; ++run) {
        Bytes file = good;
        for (int k = 0; k < 3; ++k)
            file[33 + rng() % (file.size() - 33)] = static_cast<std::uint8_t>(rng());
        try {
            const Surface s = decodePng(file.data(), file.size());
            EXPECT_EQ(s.width(), 9);
            EXPECT_EQ(s.height(), 3);
        } catch (const Error&) { }
    }
}

// quilbrix-batch reads PNG by its extension, whatever its case; the window
// does not.
TEST(Png, ChosenByExtensionForTheBatchOnly)
{
    const auto folder = std::filesystem::temp_directory_path()
        / ("quilbrix-png-" + std::to_string(std::random_device {}()));
    std::filesystem::create_directories(folder);
    const Bytes file = encodePng(sample());
    const std::string path = (folder / "plan.PnG").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    EXPECT_TRUE(PictureReader(path, PictureFormats::BitmapsAndPng).decode() == sample());
    try {
        PictureReader window(path);
        ADD_FAILURE() << "the window read a PNG";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Extension de fichier graphique inconnue (.PnG)");
    }
    // A picture written under a name ending in .PNG is a PNG.
    EXPECT_EQ(encodePictureFile(sample(), "a.PNG"), file);
    std::filesystem::remove_all(folder);
}

// libspng is loaded when a PNG is first met; a library that is missing, or
// that lacks a function, is named in the message instead of ending the
// program.
TEST(Png, TheLibraryIsLoadedWhenNeededOrNamedWhenItCannotBe)
{
    const SpngFunctions& loaded = spng();
    EXPECT_NE(loaded.ctx_new, nullptr);
    EXPECT_NE(loaded.get_png_buffer, nullptr);

    const std::string refused = "Les images PNG demandent la bibliothèque « ";
    const struct {
        const char* library;
        std::string says;
    } cases[] = {
        { "libquilbrix-absente.so.9", " », qui ne peut être chargée : " },
#ifdef __GLIBC__
        // The C library is there, but holds none of libspng's functions.
        { "libc.so.6", " », qui ne peut être chargée : la fonction spng_ctx_new y manque" },
#endif
    };
    for (const auto& c : cases) {
        std::string message;
        try {
            loadSpng(c.library);
        } catch (const Error& e) {
            message = e.what();
        }
        EXPECT_EQ(message.rfind(refused + c.library + c.says, 0), 0u) << message;
    }
}

} // namespace
} // namespace quilbrix

// Our PNG reader against Qt's on the committed corpus of every colour type,
// bit depth and interlacing (written by scripts/make-png-fixtures): both
// decode each file and must agree on every pixel. Qt gives 16-bit channels
// as they are; the reader keeps their high byte, and a pixel whose alpha is
// 0 reads as TransparentKey.
#include "base/error.h"
#include "pictures/png.h"
#include "state/colour.h"

#include <QImage>

#include "fixture_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quilbrix {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> corpus()
{
    return testing::fixtureNames(QUILBRIX_FIXTURES "/png", ".png");
}

class PngCorpus : public ::testing::TestWithParam<std::string> { };

// The file without its tRNS chunk, and the chunk's key (three 16-bit
// samples of an RGB picture).
struct Unkeyed {
    std::vector<std::uint8_t> file;
    std::uint16_t key[3] = {};
};

Unkeyed withoutTransparency(const std::vector<std::uint8_t>& file)
{
    Unkeyed result { file, {} };
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length
            = (std::size_t { file[at] } << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
        if (std::string(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                file.begin() + static_cast<std::ptrdiff_t>(at + 8))
            == "tRNS") {
            for (int i = 0; i < 3; ++i)
                result.key[i]
                    = static_cast<std::uint16_t>((file[at + 8 + 2 * i] << 8) | file[at + 9 + 2 * i]);
            result.file.erase(result.file.begin() + static_cast<std::ptrdiff_t>(at),
                result.file.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
            break;
        }
        at += 12 + length;
    }
    return result;
}

TEST_P(PngCorpus, EveryPixelAsQtReadsIt)
{
    const std::string path = QUILBRIX_FIXTURES "/png/" + GetParam() + ".png";
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file(
        (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Qt 6.4 misreads 16-bit colour with a tRNS key (it shifts the samples
    // into the alpha channel): there the key is applied to what Qt reads of
    // the file without its tRNS chunk.
    const bool keyedColour16 = GetParam().rfind("rgb-16-trns", 0) == 0;
    const Unkeyed unkeyed = withoutTransparency(file);
    QImage theirs;
    if (keyedColour16)
        ASSERT_TRUE(theirs.loadFromData(unkeyed.file.data(), static_cast<int>(unkeyed.file.size()), "PNG"));
    else
        ASSERT_TRUE(theirs.load(QString::fromStdString(path)));
    theirs = theirs.convertToFormat(QImage::Format_RGBA64);
    Surface ours;
    ASSERT_NO_THROW(ours = decodePng(file.data(), file.size()));
    ASSERT_EQ(ours.width(), theirs.width());
    ASSERT_EQ(ours.height(), theirs.height());
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const QRgba64 q = theirs.pixelColor(x, y).rgba64();
            ASSERT_TRUE(q.alpha() == 0 || q.alpha() == 65535) << x << ", " << y;
            const bool keyed = keyedColour16 && q.red() == unkeyed.key[0] && q.green() == unkeyed.key[1]
                && q.blue() == unkeyed.key[2];
            const Colour expected
                = q.alpha() == 0 || keyed ? TransparentKey : rgb(q.red() >> 8, q.green() >> 8, q.blue() >> 8);
            ASSERT_EQ(ours.pixel(x, y), expected) << "(" << x << ", " << y << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PngCorpus, ::testing::ValuesIn(corpus()), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
});

// Our writer read back by Qt.
TEST(PngWriter, QtReadsBackThePixels)
{
    Surface picture(7, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            picture.setPixel(x, y, rgb(x * 36, y * 100, 255 - x * 30));
    const std::vector<std::uint8_t> file = encodePng(picture);
    QImage theirs;
    ASSERT_TRUE(theirs.loadFromData(file.data(), static_cast<int>(file.size()), "PNG"));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) {
            const QRgb q = theirs.pixel(x, y);
            EXPECT_EQ(rgb(qRed(q), qGreen(q), qBlue(q)), picture.pixel(x, y));
        }
    EXPECT_TRUE(decodePng(file.data(), file.size()) == picture);
}

} // namespace
} // namespace quilbrix

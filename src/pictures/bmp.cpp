#include "pictures/bmp.h"

#include "base/error.h"
#include "pictures/kernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace quilbrix {

namespace {

constexpr std::uint32_t CompressionNone = 0; // BI_RGB
constexpr std::uint32_t CompressionRle8 = 1; // BI_RLE8
constexpr std::uint32_t CompressionRle4 = 2; // BI_RLE4
constexpr std::uint32_t CompressionBitFields = 3; // BI_BITFIELDS

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t CoreHeaderSize = 12;

// A palette entry that no index may use. Its top bit is set, which no real
// colour has, so a row can be decoded without a branch per pixel and checked
// once at its end.
constexpr Colour NoEntry = 0xFFFFFFFFu;

[[noreturn]] void invalidPicture()
{
    throw Error("Image bitmap incorrecte");
}

[[noreturn]] void streamEnded()
{
    throw Error("Erreur de lecture du flux");
}

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void putLe16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    putLe16(out, v);
    putLe16(out, v >> 16);
}

// One colour component given by a bit mask over the pixel value.
class Channel {
public:
    Channel() = default;

    // Expects a non-zero contiguous mask; decodeBmp checks that first.
    explicit Channel(std::uint32_t mask)
        : mask_(mask)
        , shift_(std::countr_zero(mask))
        , bits_(std::popcount(mask))
    {
        assert(mask != 0);
    }

    std::uint32_t mask() const { return mask_; }

    // The component in 8 bits: a narrower field is shifted up, so its
    // largest value gives 248 for 5 bits and 252 for 6 bits, as the usual
    // bitmap readers give; a wider one keeps its top 8 bits.
    std::uint32_t eightBits(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & mask_) >> shift_;
        return bits_ >= 8 ? v >> (bits_ - 8) : v << (8 - bits_);
    }

private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
};

struct BitFields {
    Channel red, green, blue;

    Colour colour(std::uint32_t pixel) const
    {
        return red.eightBits(pixel) | (green.eightBits(pixel) << 8) | (blue.eightBits(pixel) << 16);
    }
};

// The fields of a mask triple, refused when a mask is empty, has gaps, lies
// beyond the pixel's bits or shares bits with another.
BitFields checkedFields(std::uint32_t red, std::uint32_t green, std::uint32_t blue, int bitsPerPixel)
{
    const std::uint32_t masks[] = { red, green, blue };
    for (std::uint32_t m : masks) {
        if (m == 0)
            invalidPicture();
        if (bitsPerPixel < 32 && (m >> bitsPerPixel) != 0)
            invalidPicture();
        const std::uint32_t field = m >> std::countr_zero(m);
        if ((field & (field + 1)) != 0)
            invalidPicture();
    }
    if ((red & green) != 0 || (red & blue) != 0 || (green & blue) != 0)
        invalidPicture();
    return { Channel(red), Channel(green), Channel(blue) };
}

// What the headers say about the picture.
struct Layout {
    std::int64_t width = 0;
    std::int64_t rows = 0; // |height|
    bool topDown = false;
    int bitsPerPixel = 0;
    std::uint32_t compression = CompressionNone;
    std::size_t offset = 0; // of the pixel data, from the file's start
    BitFields fields;
    // 256 entries whatever the depth; those past the file's palette are
    // NoEntry.
    std::array<Colour, 256> palette {};
};

Layout readHeaders(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        streamEnded();
    if (data[0] != 'B' || data[1] != 'M')
        invalidPicture();
    if (size < FileHeaderSize + 4)
        streamEnded();

    Layout layout;
    layout.offset = le32(data + 10);
    const std::size_t headerSize = le32(data + FileHeaderSize);
    switch (headerSize) {
    case CoreHeaderSize:
    case InfoHeaderSize:
    case 52: // the info header with the three masks
    case 56: // ... and the alpha mask
    case 108: // V4
    case 124: // V5
        break;
    default: invalidPicture();
    }
    if (size - FileHeaderSize < headerSize)
        streamEnded();

    const std::uint8_t* h = data + FileHeaderSize;
    const bool core = headerSize == CoreHeaderSize;
    std::uint32_t paletteCount = 0;
    if (core) {
        layout.width = le16(h + 4);
        layout.rows = le16(h + 6);
        layout.bitsPerPixel = le16(h + 10);
    } else {
        const auto height = static_cast<std::int32_t>(le32(h + 8));
        if (height == std::numeric_limits<std::int32_t>::min())
            invalidPicture();
        layout.width = static_cast<std::int32_t>(le32(h + 4));
        layout.rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
        layout.topDown = height < 0;
        layout.bitsPerPixel = le16(h + 14);
        layout.compression = le32(h + 16);
        paletteCount = le32(h + 32);
    }
    if (layout.width <= 0 || layout.rows == 0)
        invalidPicture();

    const int bits = layout.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        invalidPicture();
    switch (layout.compression) {
    case CompressionNone: break;
    case CompressionRle8:
        if (bits != 8 || layout.topDown)
            invalidPicture();
        break;
    case CompressionRle4:
        if (bits != 4 || layout.topDown)
            invalidPicture();
        break;
    case CompressionBitFields:
        if (bits != 16 && bits != 32)
            invalidPicture();
        break;
    default: invalidPicture();
    }

    std::size_t pos = FileHeaderSize + headerSize;
    if (bits == 16)
        layout.fields = checkedFields(0x7C00, 0x03E0, 0x001F, 16);
    else if (bits == 32)
        layout.fields = checkedFields(0xFF0000, 0x00FF00, 0x0000FF, 32);
    if (layout.compression == CompressionBitFields) {
        // The info header keeps its masks after it; the longer headers hold
        // them at the same place inside.
        const std::uint8_t* masks = h + InfoHeaderSize;
        if (headerSize == InfoHeaderSize) {
            if (size - pos < 12)
                streamEnded();
            pos += 12;
        }
        layout.fields = checkedFields(le32(masks), le32(masks + 4), le32(masks + 8), bits);
    }

    // Pixel data may not start inside the headers.
    if (layout.offset < pos)
        invalidPicture();

    layout.palette.fill(NoEntry);
    if (bits <= 8) {
        const std::size_t entrySize = core ? 3 : 4;
        std::size_t count = std::size_t { 1 } << bits;
        // 0 means a full palette; more entries than the depth can index is
        // a header no writer makes, a corrupt one.
        if (paletteCount > count)
            invalidPicture();
        if (paletteCount != 0)
            count = paletteCount;
        // A palette that runs into the pixel data keeps what lies before it.
        count = std::min(count, (layout.offset - pos) / entrySize);
        if (size - pos < count * entrySize)
            streamEnded();
        for (std::size_t i = 0; i < count; ++i)
            layout.palette[i] = fromBgr(data + pos + i * entrySize);
    }
    return layout;
}

// Decodes `count` consecutive rows of the pixel array, the first one's
// bytes at `src`, rows `stride` bytes apart: the file's k-th row of them
// goes to `out` + k × `step` (a negative step for bottom-up rows).
void decodeRows(const Layout& layout, const std::uint8_t* src, std::size_t stride, int count, Colour* out,
    std::ptrdiff_t step)
{
    const auto width = static_cast<int>(layout.width);
    const Colour* palette = layout.palette.data();
    const BitFields& fields = layout.fields;
    const bool defaultFields32 = layout.compression == CompressionNone;
    const auto decodeBgrRow = pictureKernels().decodeBgrRow;
    for (int k = 0; k < count; ++k, src += stride, out += step) {
        Colour seen = 0;
        switch (layout.bitsPerPixel) {
        case 1:
            for (int x = 0; x < width; ++x)
                seen |= out[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                seen |= out[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                seen |= out[x] = palette[src[x]];
            break;
        case 16:
            for (int x = 0; x < width; ++x)
                out[x] = fields.colour(le16(src + 2 * x));
            break;
        case 24:
            decodeBgrRow(src, out, width);
            break;
        case 32:
            if (defaultFields32) {
                for (int x = 0; x < width; ++x)
                    out[x] = fromBgr(src + 4 * x);
            } else {
                for (int x = 0; x < width; ++x)
                    out[x] = fields.colour(le32(src + 4 * x));
            }
            break;
        default: assert(false);
        }
        if (seen & 0x80000000u)
            invalidPicture();
    }
}

// The bytes of an RLE stream held in memory.
struct MemoryBytes {
    const std::uint8_t* p;
    const std::uint8_t* end;

    // Whether `n` more bytes are there, at at().
    bool need(std::size_t n) const { return static_cast<std::size_t>(end - p) >= n; }
    const std::uint8_t* at() const { return p; }
    void skip(std::size_t n) { p += n; }
};

// An RLE8 or RLE4 stream run from the bottom row up, which can stop at a
// row and go on from there later: its runs cross row ends, so it is only
// ever read forward.
struct RleRun {
    int x = 0;
    int y = 0; // counted from the bottom row
    bool over = false; // the end of the bitmap, or the stream's last pixel

    // Runs the codes until row `yEnd` (from the bottom) is reached, the
    // bitmap ends or the stream does; rowAt(y) gives the row counted from
    // the bottom, which the pixels are written into. Pixels it never
    // reaches stay as the rows hold them.
    template <class Bytes, class RowAt>
    void run(const Layout& layout, Bytes& in, int width, int rows, int yEnd, RowAt&& rowAt)
    {
        const bool four = layout.compression == CompressionRle4;
        const Colour* palette = layout.palette.data();
        auto entry = [&](unsigned index) {
            const Colour c = palette[index];
            if (c & 0x80000000u)
                invalidPicture();
            return c;
        };
        while (!over && y < yEnd) {
            if (!in.need(2)) {
                // A stream may stop right after its last pixel, without codes.
                if (y == rows - 1 && x == width) {
                    over = true;
                    break;
                }
                streamEnded();
            }
            const unsigned n = in.at()[0];
            const unsigned c = in.at()[1];
            in.skip(2);
            if (n > 0) {
                // An encoded run. Writers pad rows to whole words and may
                // encode the padding too (ImageMagick does), so a run stops
                // at the end of its row instead of spoiling the picture.
                Colour* out = rowAt(y);
                const int count = std::min(static_cast<int>(n), width - x);
                if (four) {
                    const Colour pair[2] = { entry(c >> 4), entry(c & 0xF) };
                    for (int i = 0; i < count; ++i)
                        out[x + i] = pair[i & 1];
                } else {
                    std::fill(out + x, out + x + count, entry(c));
                }
                x += count;
            } else if (c == 0) { // end of line
                x = 0;
                ++y;
            } else if (c == 1) { // end of bitmap
                over = true;
            } else if (c == 2) { // delta: move right and up
                if (!in.need(2))
                    streamEnded();
                x += in.at()[0];
                y += in.at()[1];
                in.skip(2);
                if (x > width || y >= rows)
                    invalidPicture();
            } else {
                // An absolute run of c indices, padded to a 16-bit boundary.
                const std::size_t bytes = four ? (c + 1) / 2 : c;
                const std::size_t padded = bytes + (bytes & 1);
                if (!in.need(padded))
                    streamEnded();
                const std::uint8_t* p = in.at();
                Colour* out = rowAt(y);
                const int count = std::min(static_cast<int>(c), width - x);
                for (unsigned i = 0; i < c; ++i) {
                    const Colour colour = entry(four ? (p[i >> 1] >> ((i & 1) ? 0 : 4)) & 0xF : p[i]);
                    if (static_cast<int>(i) < count)
                        out[x + static_cast<int>(i)] = colour;
                }
                x += count;
                in.skip(padded);
            }
        }
    }
};

// Runs an RLE8 or RLE4 stream from the bottom row up. Pixels it never
// reaches stay as `picture` holds them (Black).
void decodeRle(const Layout& layout, const std::uint8_t* data, std::size_t size, Surface& picture)
{
    MemoryBytes in { data + layout.offset, data + size };
    RleRun().run(layout, in, picture.width(), picture.height(), picture.height(),
        [&](int y) { return picture.row(picture.height() - 1 - y); });
}

// Checks that the pixel data the headers declare fits in a file of
// `fileSize` bytes and that the picture is within the size cap. Returns the
// row stride (0 for RLE). Every check runs in 64 bits, before any pixel is
// allocated, so that a header claiming a huge picture over a few bytes
// costs nothing.
std::uint64_t checkExtent(const Layout& layout, std::uint64_t fileSize)
{
    if (layout.offset > fileSize)
        streamEnded();
    const std::uint64_t available = fileSize - layout.offset;
    const bool rle = layout.compression == CompressionRle8 || layout.compression == CompressionRle4;
    const auto width = static_cast<std::uint64_t>(layout.width);
    const auto rows = static_cast<std::uint64_t>(layout.rows);
    std::uint64_t stride = 0;
    if (rle) {
        // Each two bytes of a stream give at most 255 pixels.
        if (width * rows > (available / 2) * 255)
            streamEnded();
    } else {
        stride = (width * static_cast<std::uint64_t>(layout.bitsPerPixel) + 31) / 32 * 4;
        if (stride > available / rows)
            streamEnded();
    }
    checkPictureSize(layout.width, layout.rows);
    return stride;
}

} // namespace

void checkBmpHeader(const std::uint8_t* prefix, std::size_t prefixSize, std::uint64_t fileSize)
{
    assert(prefix != nullptr || prefixSize == 0);
    assert(prefixSize == fileSize || prefixSize >= BmpHeaderBytes);
    checkExtent(readHeaders(prefix, prefixSize), fileSize);
}

Surface decodeBmp(const std::uint8_t* data, std::size_t size)
{
    assert(data != nullptr || size == 0);
    // The bytes are read as a file's are, the whole file being its own
    // prefix: one road for both, the one the programs take.
    return decodeBmp(data, size, size, memorySource(data, size));
}

struct BmpBands::Reader {
    Layout layout;
    std::uint64_t stride;
    FileSource read;
    std::unique_ptr<std::uint8_t[]> buffer; // the bytes of one band
    std::size_t bufferSize = 0;

    // A run-length stream, read forward through a window of the file.
    struct FileBytes {
        FileSource* read = nullptr;
        std::uint64_t next = 0; // the file offset after the window
        std::vector<std::uint8_t> window;
        std::size_t pos = 0;

        bool need(std::size_t n)
        {
            if (window.size() - pos >= n)
                return true;
            window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(pos));
            pos = 0;
            const std::size_t kept = window.size();
            // 64 KiB at a time, or more for an absolute run that needs it.
            const std::size_t want = std::max<std::size_t>(n, std::size_t { 1 } << 16);
            window.resize(kept + want);
            const std::size_t got = (*read)(next, window.data() + kept, want);
            window.resize(kept + got);
            next += got;
            return window.size() >= n;
        }
        const std::uint8_t* at() const { return window.data() + pos; }
        void skip(std::size_t n) { pos += n; }
    };
    FileBytes rleBytes;
    RleRun rle;
    int rleRowsDone = 0; // rows from the bottom handed out
};

BmpBands::BmpBands(
    const std::uint8_t* prefix, std::size_t prefixSize, std::uint64_t fileSize, FileSource read)
{
    assert(prefix != nullptr || prefixSize == 0);
    assert(prefixSize == fileSize || prefixSize >= BmpHeaderBytes);
    Layout layout = readHeaders(prefix, prefixSize);
    const std::uint64_t stride = checkExtent(layout, fileSize);
    reader_.reset(new Reader { layout, stride, std::move(read), nullptr, 0, {}, {}, 0 });
    reader_->rleBytes.read = &reader_->read;
    reader_->rleBytes.next = layout.offset;
}

BmpBands::~BmpBands() = default;
BmpBands::BmpBands(BmpBands&&) noexcept = default;
BmpBands& BmpBands::operator=(BmpBands&&) noexcept = default;

int BmpBands::width() const
{
    return static_cast<int>(reader_->layout.width);
}

int BmpBands::height() const
{
    return static_cast<int>(reader_->layout.rows);
}

bool BmpBands::rowsStored() const
{
    return reader_->stride != 0;
}

bool BmpBands::topDown() const
{
    return reader_->layout.topDown;
}

void BmpBands::decodeNextRunBand(int first, int count, Colour* out)
{
    Reader& r = *reader_;
    assert(!rowsStored());
    assert(count > 0 && first >= 0 && height() - first - count == r.rleRowsDone);
    // Pixels the stream skips (end of line, delta, end of bitmap) are Black.
    std::fill(out, out + static_cast<std::ptrdiff_t>(count) * width(), Black);
    const int yEnd = r.rleRowsDone + count;
    const auto step = static_cast<std::ptrdiff_t>(width());
    r.rle.run(r.layout, r.rleBytes, width(), height(), yEnd,
        [&](int y) { return out + (height() - 1 - y - first) * step; });
    r.rleRowsDone = yEnd;
}

void BmpBands::decode(int first, int count, Colour* out)
{
    Reader& r = *reader_;
    assert(rowsStored());
    assert(first >= 0 && count > 0 && first + count <= height());
    const std::size_t bytes = static_cast<std::size_t>(r.stride) * static_cast<std::size_t>(count);
    if (bytes > r.bufferSize) {
        // Written whole by each read before it is decoded: not cleared.
        r.buffer.reset(new std::uint8_t[bytes]);
        r.bufferSize = bytes;
    }
    // The file's rows of the band: the same ones from the top, or counted
    // from the bottom for a bottom-up bitmap, whose first row in the file
    // is then the band's last.
    const int fileFirst = r.layout.topDown ? first : height() - first - count;
    // A file that shrank since its size was taken ends early.
    if (r.read(r.layout.offset + r.stride * static_cast<std::uint64_t>(fileFirst), r.buffer.get(), bytes)
        != bytes)
        streamEnded();
    const auto step = static_cast<std::ptrdiff_t>(width());
    decodeRows(r.layout, r.buffer.get(), static_cast<std::size_t>(r.stride), count,
        r.layout.topDown ? out : out + (count - 1) * step, r.layout.topDown ? step : -step);
}

Surface decodeBmp(
    const std::uint8_t* prefix, std::size_t prefixSize, std::uint64_t fileSize, const FileSource& read)
{
    BmpBands bands(prefix, prefixSize, fileSize, read);
    const BmpBands::Reader& r = *bands.reader_;
    if (!bands.rowsStored()) {
        // A run-length stream is read whole: its runs cross row ends.
        const std::uint64_t offset = r.layout.offset;
        std::vector<std::uint8_t> stream(static_cast<std::size_t>(fileSize - offset));
        stream.resize(read(offset, stream.data(), stream.size()));
        Layout layout = r.layout;
        layout.offset = 0;
        Surface picture(bands.width(), bands.height(), Black);
        decodeRle(layout, stream.data(), stream.size(), picture);
        return picture;
    }

    // The rows come in bands of about 256 KB of the file, small enough to
    // stay in the processor's cache between the read and the decoding,
    // decoded straight into the surface: no copy of the whole file beside
    // it. The bands go in the file's order, so the file is read straight on.
    Surface picture(bands.width(), bands.height(), Unfilled {});
    const int rows = picture.height();
    const int rowsPerRead
        = static_cast<int>(std::max<std::uint64_t>(1, (std::uint64_t { 1 } << 18) / r.stride));
    for (int done = 0; done < rows; done += rowsPerRead) {
        const int count = std::min(rowsPerRead, rows - done);
        const int first = bands.topDown() ? done : rows - done - count;
        bands.decode(first, count, picture.row(first));
    }
    return picture;
}

std::vector<std::uint8_t> encodeBmp24(const Surface& picture)
{
    assert(picture.width() > 0 && picture.height() > 0);
    const auto width = static_cast<std::uint32_t>(picture.width());
    const auto height = static_cast<std::uint32_t>(picture.height());
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    const std::uint32_t offset = FileHeaderSize + InfoHeaderSize;
    const std::uint32_t imageSize = stride * height;

    std::vector<std::uint8_t> out;
    out.reserve(offset + imageSize);
    out.push_back('B');
    out.push_back('M');
    putLe32(out, offset + imageSize);
    putLe32(out, 0); // reserved
    putLe32(out, offset);
    putLe32(out, InfoHeaderSize);
    putLe32(out, width);
    putLe32(out, height); // positive: bottom-up rows
    putLe16(out, 1); // planes
    putLe16(out, 24);
    putLe32(out, CompressionNone);
    putLe32(out, imageSize);
    putLe32(out, 2835); // 72 dots per inch, in dots per metre
    putLe32(out, 2835);
    putLe32(out, 0); // palette entries
    putLe32(out, 0); // important colours
    for (int y = picture.height() - 1; y >= 0; --y) {
        const Colour* row = picture.row(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            out.push_back(static_cast<std::uint8_t>(blue(row[x])));
            out.push_back(static_cast<std::uint8_t>(green(row[x])));
            out.push_back(static_cast<std::uint8_t>(red(row[x])));
        }
        out.insert(out.end(), stride - width * 3, 0);
    }
    return out;
}

} // namespace quilbrix

#include "pictures/png.h"

#include "base/error.h"
#include "pictures/bmp.h"
#include "pictures/spng_library.h"


#include <cassert>
#include <cstring>
#include <string>

namespace quilbrix {

namespace {

[[noreturn]] void refuse(int code)
{
    switch (code) {
    case SPNG_ESIGNATURE: throw Error("Image PNG incorrecte : signature inconnue");
    case SPNG_ECHUNK_CRC: throw Error("Image PNG incorrecte : somme de contrôle fausse");
    case SPNG_IO_EOF:
    case SPNG_EOF:
    case SPNG_EIDAT_TOO_SHORT: throw Error("Erreur de lecture du flux");
    case SPNG_IO_ERROR:
    case SPNG_EIO: throw Error("Erreur de lecture du flux");
    case SPNG_EMEM: throw std::bad_alloc();
    case SPNG_EWIDTH:
    case SPNG_EHEIGHT: throw Error("Image PNG incorrecte : dimensions nulles ou hors des limites du format");
    case SPNG_EBIT_DEPTH:
    case SPNG_ECOLOR_TYPE: throw Error("Image PNG incorrecte : type de couleur ou profondeur inconnus");
    case SPNG_EZLIB:
    case SPNG_EIDAT_STREAM: throw Error("Image PNG incorrecte : données compressées endommagées");
    case SPNG_EFILTER: throw Error("Image PNG incorrecte : filtre de ligne inconnu");
    case SPNG_EPLTE_IDX: throw Error("Image PNG incorrecte : indice de couleur hors de la palette");
    case SPNG_ENOPLTE: throw Error("Image PNG incorrecte : palette absente");
    default: throw Error("Image PNG incorrecte : bloc endommagé (erreur " + std::to_string(code) + ")");
    }
}

void check(int code)
{
    if (code != SPNG_OK)
        refuse(code);
}

} // namespace

// The decoder's context and the file it reads, which the context reads
// through readChunk() at the offset it has reached.
struct PngReader::Stream {
    PngSource read;
    std::uint64_t fileSize = 0;
    std::uint64_t offset = 0;
    spng_ctx* context = nullptr;

    ~Stream()
    {
        if (context)
            spng().ctx_free(context);
    }

    static int readChunk(spng_ctx*, void* user, void* into, std::size_t length)
    {
        auto& stream = *static_cast<Stream*>(user);
        try {
            const std::size_t got = stream.read(stream.offset, static_cast<std::uint8_t*>(into), length);
            stream.offset += got;
            return got == length ? 0 : SPNG_IO_EOF;
        } catch (...) {
            // The error leaves through the decoder's C code as a code.
            return SPNG_IO_ERROR;
        }
    }
};

PngReader::PngReader(PngSource read, std::uint64_t fileSize)
    : stream_(std::make_unique<Stream>())
{
    stream_->read = std::move(read);
    stream_->fileSize = fileSize;
    stream_->context = spng().ctx_new(0);
    if (!stream_->context)
        throw std::bad_alloc();
    spng_ctx* context = stream_->context;
    // Text, profiles and other ancillary chunks are held by the decoder
    // until the image: a hostile file must not make it hold gigabytes.
    check(spng().set_chunk_limits(context, std::size_t { 1 } << 24, std::size_t { 1 } << 26));
    check(spng().set_png_stream(context, &Stream::readChunk, stream_.get()));
    spng_ihdr header {};
    check(spng().get_ihdr(context, &header));
    if (header.width > static_cast<std::uint32_t>(MaxPictureSide)
        || header.height > static_cast<std::uint32_t>(MaxPictureSide))
        throw Error("Image trop grande : " + std::to_string(header.width) + " x "
            + std::to_string(header.height) + " pixels (" + std::to_string(MaxPictureSide) + " x "
            + std::to_string(MaxPictureSide) + " au plus)");
    // Deflate makes at most 1032 bytes of 1: a file too short for the rows
    // its header claims is refused before its picture is allocated, so a
    // few bytes cannot cost a gigabyte.
    const int channels = header.color_type == SPNG_COLOR_TYPE_TRUECOLOR ? 3
        : header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA        ? 4
        : header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA        ? 2
                                                                      : 1;
    const std::uint64_t rowBytes
        = (std::uint64_t { header.width } * static_cast<std::uint64_t>(channels * header.bit_depth) + 7) / 8 + 1;
    if (rowBytes * header.height > fileSize * 1032)
        throw Error("Erreur de lecture du flux");
    width_ = static_cast<int>(header.width);
    height_ = static_cast<int>(header.height);
}

PngReader::~PngReader() = default;
PngReader::PngReader(PngReader&&) noexcept = default;
PngReader& PngReader::operator=(PngReader&&) noexcept = default;

Surface PngReader::decode()
{
    assert(stream_);
    spng_ctx* context = stream_->context;
    // RGBA of 8 bits is four bytes a pixel, as the surface holds them: the
    // decoder writes straight into it, and each pixel is then turned into
    // our colour where it lies.
    Surface picture(width_, height_, Unfilled {});
    const std::size_t bytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    std::size_t needed = 0;
    check(spng().decoded_image_size(context, SPNG_FMT_RGBA8, &needed));
    if (needed != bytes)
        throw Error("Image PNG incorrecte : taille d'image inattendue");
    check(spng().decode_image(
        context, height_ > 0 ? picture.row(0) : nullptr, bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));

    for (int y = 0; y < height_; ++y) {
        Colour* row = picture.row(y);
        for (int x = 0; x < width_; ++x) {
            std::uint8_t rgba[4];
            std::memcpy(rgba, row + x, 4);
            if (rgba[3] == 0) {
                row[x] = TransparentKey;
            } else if (rgba[3] == 255) {
                row[x] = rgb(rgba[0], rgba[1], rgba[2]);
            } else {
                throw Error("Transparence partielle au pixel (" + std::to_string(x) + ", " + std::to_string(y)
                    + ") : seules les opacités 0 et 255 se traduisent en quatre gris");
            }
        }
    }
    return picture;
}

Surface decodePng(const std::uint8_t* data, std::size_t size)
{
    PngReader reader(
        [data, size](std::uint64_t offset, std::uint8_t* into, std::size_t count) -> std::size_t {
            if (offset >= size)
                return 0;
            const std::size_t n = std::min<std::size_t>(count, static_cast<std::size_t>(size - offset));
            std::memcpy(into, data + offset, n);
            return n;
        },
        size);
    return reader.decode();
}

std::vector<std::uint8_t> encodePng(const Surface& picture)
{
    assert(picture.width() > 0 && picture.height() > 0);
    const auto width = static_cast<std::size_t>(picture.width());
    std::vector<std::uint8_t> rgbBytes(width * static_cast<std::size_t>(picture.height()) * 3);
    std::uint8_t* out = rgbBytes.data();
    for (int y = 0; y < picture.height(); ++y) {
        const Colour* row = picture.row(y);
        for (std::size_t x = 0; x < width; ++x) {
            *out++ = static_cast<std::uint8_t>(red(row[x]));
            *out++ = static_cast<std::uint8_t>(green(row[x]));
            *out++ = static_cast<std::uint8_t>(blue(row[x]));
        }
    }

    spng_ctx* context = spng().ctx_new(SPNG_CTX_ENCODER);
    if (!context)
        throw std::bad_alloc();
    struct Free {
        spng_ctx* context;
        ~Free() { spng().ctx_free(context); }
    } release { context };
    spng_ihdr header {};
    header.width = static_cast<std::uint32_t>(picture.width());
    header.height = static_cast<std::uint32_t>(picture.height());
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    check(spng().set_option(context, SPNG_ENCODE_TO_BUFFER, 1));
    check(spng().set_ihdr(context, &header));
    check(spng().encode_image(context, rgbBytes.data(), rgbBytes.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE));
    std::size_t length = 0;
    int error = 0;
    void* encoded = spng().get_png_buffer(context, &length, &error);
    check(error);
    std::vector<std::uint8_t> file(
        static_cast<std::uint8_t*>(encoded), static_cast<std::uint8_t*>(encoded) + length);
    std::free(encoded);
    return file;
}

} // namespace quilbrix

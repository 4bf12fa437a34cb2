#pragma once

#include "pictures/file_source.h"
#include "pictures/picture_size.h"
#include "state/surface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quilbrix {

// Decodes a Windows bitmap file held in memory into a surface of 24-bit
// colours (0x00BBGGRR), so that commands read back exactly what they write.
//
// Reads the core (12-byte), info (40, 52, 56-byte), V4 (108) and V5 (124)
// headers; 1, 4 and 8 bits with a palette; 16 and 32 bits with the default
// fields (5-5-5 and 8-8-8) or with bit fields; 24 bits; RLE8 and RLE4.
// Rows may be stored bottom-up or, with a negative height, top-down (never
// for RLE). A field of fewer than 8 bits is shifted up to 8 bits (5-bit 31
// gives 248), a wider one keeps its top 8 bits; alpha is ignored. Pixels
// that an RLE stream skips (end of line, delta) are Black; an RLE run that
// goes past the end of its row (into the row's padding, as some writers do)
// is cut there; whatever follows the last row is ignored.
//
// Throws Error with:
//  - "Image bitmap incorrecte" for a bad signature, an unknown header size,
//    depth or compression, a palette count above 2^bits at 1, 4 or 8 bits
//    (0 means 2^bits), a width ≤ 0, a height of 0 or INT32_MIN, bit
//    fields that are empty, overlapping, not contiguous or wider than the
//    pixel, a palette index outside the palette (even in the cut part of
//    a run), an RLE delta that leaves the picture;
//  - "Erreur de lecture du flux" when the data ends before the header,
//    palette or pixels that the header declares (checked before any pixel
//    memory is allocated);
//  - "Image trop grande : W x H pixels (16384 x 16384 au plus)" for a
//    picture wider or taller than MaxPictureSide.
// `data` may be null only when `size` is 0.
Surface decodeBmp(const std::uint8_t* data, std::size_t size);

// The most bytes of a bitmap file that its headers, masks and palette can
// take: the file header, a V5 header and 256 palette entries of 4 bytes.
inline constexpr std::size_t BmpHeaderBytes = 14 + 124 + 256 * 4;

// Checks a bitmap's headers without its pixels: `prefix` holds the first
// bytes of a file of `fileSize` bytes, at least BmpHeaderBytes of them or
// the whole file. Throws what decodeBmp would throw for the headers, the
// palette, the size cap and the extent of the pixel data against the
// file's size, so that a file that is no bitmap, or that claims more than
// it holds, is refused before its pixels are read.
void checkBmpHeader(const std::uint8_t* prefix, std::size_t prefixSize, std::uint64_t fileSize);

// A bitmap file's pixels decoded a band of rows at a time, in any order,
// for a reader that never holds the whole picture. Built from the file's
// first bytes as checkBmpHeader takes them, it throws what checkBmpHeader
// throws; the rows come through `read`.
class BmpBands {
public:
    BmpBands(const std::uint8_t* prefix, std::size_t prefixSize, std::uint64_t fileSize, FileSource read);
    ~BmpBands();
    BmpBands(BmpBands&&) noexcept;
    BmpBands& operator=(BmpBands&&) noexcept;

    int width() const;
    int height() const;
    // Whether the rows are stored one after the other, so that decode can
    // read any band; false for a run-length stream, whose runs cross row
    // ends and which only decodeBmp reads.
    bool rowsStored() const;
    // Whether the file holds the top row first.
    bool topDown() const;

    // For a run-length stream (not rowsStored()): decodes the rows first ..
    // first + count - 1, counted from the top, into `out` as decode does.
    // The stream is read forward only, a window of it at a time, so the
    // bands must come from the bottom up, each right above the one before:
    // the first band ends at the picture's last row. Throws what decodeBmp
    // throws for the codes these rows take, where it meets them.
    void decodeNextRunBand(int first, int count, Colour* out);

    // Decodes the picture's rows first .. first + count - 1, counted from
    // the top, into `out`: row first + i at out + i × width(). Expects
    // rowsStored() and rows inside the picture. Throws what decodeBmp
    // throws for these rows, and "Erreur de lecture du flux" when the file
    // no longer holds them.
    void decode(int first, int count, Colour* out);

private:
    friend Surface decodeBmp(const std::uint8_t*, std::size_t, std::uint64_t, const FileSource&);
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

// decodeBmp of a file of `fileSize` bytes whose first bytes are `prefix`
// (as checkBmpHeader takes them), its pixels read through `read` a band of
// rows at a time and decoded straight into the surface. A file that ends
// before the pixels its header declares gives "Erreur de lecture du flux".
Surface decodeBmp(
    const std::uint8_t* prefix, std::size_t prefixSize, std::uint64_t fileSize, const FileSource& read);

// Encodes `picture` as a bottom-up 24-bit bitmap with a 40-byte info
// header, rows padded to 4 bytes. The top byte of each colour is dropped.
// decodeBmp gives back the same pixels. Expects a picture of at least one
// pixel each way.
std::vector<std::uint8_t> encodeBmp24(const Surface& picture);

} // namespace quilbrix

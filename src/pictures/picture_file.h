#pragma once

#include "base/input_file.h"
#include "pictures/bmp.h"
#ifdef QUILBRIX_HAS_PNG
#include "pictures/png.h"
#endif
#include "state/surface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quilbrix {

// The largest file loadPicture reads: more than any bitmap within the size
// cap of decodeBmp can need (16384 × 16384 pixels of 32 bits is 1 GiB).
inline constexpr std::uintmax_t MaxPictureFileSize = std::uintmax_t { 3 } << 29; // 1.5 GiB

// The picture files a program reads: the window reads bitmaps only, as its
// dialogs offer; quilbrix-batch reads PNG too.
enum class PictureFormats { Bitmaps, BitmapsAndPng };

// A picture file that was opened and whose header was checked, its pixels
// not yet read. Looking first lets a program refuse any of several pictures
// before it spends time decoding the others.
class PictureReader {
public:
    // Opens the picture file at `path` (UTF-8) for a plane. The reader is
    // chosen by the extension, the part of the file name after its last dot,
    // without regard to case:
    //  - "bmp": the headers are checked by checkBmpHeader, whose errors pass
    //    through unchanged;
    //  - "png", with PictureFormats::BitmapsAndPng only: the signature and
    //    header are checked by PngReader, whose errors pass through;
    //  - "ico", "wmf", "emf": refused with "Impossible de modifier que les
    //    images comportant un bitmap", since no command could work on them;
    //  - anything else, or no extension: "Extension de fichier graphique
    //    inconnue (.EXT)" with the extension without its dot.
    // A path that names no regular file, or a file that cannot be opened or
    // read, gives "Impossible d'ouvrir le fichier PATH" at once (a FIFO is
    // never waited on); a file larger than MaxPictureFileSize gives "Image
    // trop grande : fichier de N octets (1610612736 au plus)". Either way
    // no more than the headers are read.
    explicit PictureReader(const std::string& path, PictureFormats formats = PictureFormats::Bitmaps);

    // Reads and decodes the pixels. Throws what decodeBmp throws, and
    // "Impossible d'ouvrir le fichier PATH" when the file can no longer be
    // read whole.
    Surface decode() const;

private:
    friend class PictureBands;

    // The size the header was checked against.
    std::uint64_t checkedSize() const;
    // Reads the file at given offsets, for the bitmap and PNG decoders.
    BmpSource source() const;

    // Apart, so that its address stays when the reader moves: the PNG
    // decoder reads through it.
    std::unique_ptr<InputFile> file_;
    std::vector<std::uint8_t> header_; // a bitmap's first bytes, checked
#ifdef QUILBRIX_HAS_PNG
    mutable std::optional<PngReader> png_; // a PNG's decoder, past its header
#endif
};

// A picture's pixels a band of rows at a time, for a road that never holds
// a whole plane: an uncompressed bitmap is decoded from its file band by
// band; any other picture (a PNG, a run-length bitmap) is decoded whole
// when the reader is made, and its bands are handed out from there.
// Reads through `picture`, which must outlive it. Throws what
// PictureReader::decode throws, here or when a band is decoded.
class PictureBands {
public:
    explicit PictureBands(const PictureReader& picture);

    int width() const { return width_; }
    int height() const { return height_; }
    // Whether the rows come cheapest from the top down (the file's order).
    bool topDown() const { return topDown_; }

    // The picture's rows first .. first + count - 1, counted from the top:
    // row first + i at the returned address + i × width(). They may be
    // changed; they stay until the next call. Expects rows inside the
    // picture.
    Colour* band(int first, int count);

private:
    std::optional<BmpBands> bmp_;
    Surface whole_; // when the picture is not read by bands
    std::vector<Colour> buffer_; // the band of a bitmap read by bands
    int width_ = 0;
    int height_ = 0;
    bool topDown_ = true;
};

// The file a picture is written as: PNG when `path` ends in ".png" (any
// case), a 24-bit bitmap otherwise. Expects a picture of at least one pixel
// each way.
std::vector<std::uint8_t> encodePictureFile(const Surface& picture, const std::string& path);

// PictureReader(path).decode(). Nothing but the returned surface comes of
// it: on any failure the caller's plane stays as it was.
Surface loadPicture(const std::string& path);

} // namespace quilbrix

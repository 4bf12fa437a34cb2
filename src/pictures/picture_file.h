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
    FileSource source() const;

    // Apart, so that its address stays when the reader moves: the PNG
    // decoder reads through it.
    std::unique_ptr<InputFile> file_;
    std::vector<std::uint8_t> header_; // a bitmap's first bytes, checked
#ifdef QUILBRIX_HAS_PNG
    mutable std::optional<PngReader> png_; // a PNG's decoder, past its header
#endif
};

// The order in which a picture's bands can be read without holding it
// whole.
enum class BandOrder {
    Any, // rows stored one after the other: any band, in any order
    TopDown, // a PNG, not interlaced: from the top row down, each band once
    BottomUp, // a run-length bitmap: from the bottom row up, each band once
    Whole, // an interlaced PNG: decoded whole at the first band
};

// A picture's pixels a band of rows at a time, for a road that never holds
// a whole plane. An uncompressed bitmap is read band by band in any order;
// a PNG not interlaced, from the top down, and a run-length bitmap, from
// the bottom up, each decoding forward from where the band before ended;
// an interlaced PNG, whose rows are whole only after its last pass, is
// decoded whole at the first band, as is any picture told so by decodeWhole
// (for a road whose bands go in the other order). Reads through `picture`,
// which must outlive it. Made from the headers alone: no pixel is read
// until the first band. Throws what PictureReader::decode throws, where
// the rows that show the fault are decoded, or at finish().
class PictureBands {
public:
    explicit PictureBands(const PictureReader& picture);

    int width() const { return width_; }
    int height() const { return height_; }
    // Whether the rows come cheapest from the top down (the file's order).
    bool topDown() const { return topDown_; }
    // The order the bands must come in.
    BandOrder order() const { return order_; }
    // From now on, the picture is decoded whole at the first band, and its
    // bands may come in any order. Expects no band read yet.
    void decodeWhole();

    // The picture's rows first .. first + count - 1, counted from the top:
    // row first + i at the returned address + i × width(). They may be
    // changed; they stay until the next call. Expects rows inside the
    // picture, in order().
    Colour* band(int first, int count);

    // After the last band: the checks that follow the rows (a PNG's
    // pixels, the chunks after its image). A picture read in full by its
    // bands and then finished has been checked as decode() checks it.
    void finish();

private:
    const PictureReader* picture_ = nullptr;
    std::optional<BmpBands> bmp_;
    Surface whole_; // when the picture is not read by bands
    bool wholeRead_ = false;
    std::vector<Colour> buffer_; // the band of a picture read by bands
    int width_ = 0;
    int height_ = 0;
    bool topDown_ = true;
    BandOrder order_ = BandOrder::Any;
};

// The file a picture is written as: PNG when `path` ends in ".png" (any
// case), a 24-bit bitmap otherwise. Expects a picture of at least one pixel
// each way.
std::vector<std::uint8_t> encodePictureFile(const Surface& picture, const std::string& path);

// PictureReader(path).decode(). Nothing but the returned surface comes of
// it: on any failure the caller's plane stays as it was.
Surface loadPicture(const std::string& path);

} // namespace quilbrix

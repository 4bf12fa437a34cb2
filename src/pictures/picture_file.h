#pragma once

#include "base/input_file.h"
#include "state/surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quilbrix {

// The largest file loadPicture reads: more than any bitmap within the size
// cap of decodeBmp can need (16384 × 16384 pixels of 32 bits is 1 GiB).
inline constexpr std::uintmax_t MaxPictureFileSize = std::uintmax_t { 3 } << 29; // 1.5 GiB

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
    //  - "ico", "wmf", "emf": refused with "Impossible de modifier que les
    //    images comportant un bitmap", since no command could work on them;
    //  - anything else, or no extension: "Extension de fichier graphique
    //    inconnue (.EXT)" with the extension without its dot.
    // A path that names no regular file, or a file that cannot be opened or
    // read, gives "Impossible d'ouvrir le fichier PATH" at once (a FIFO is
    // never waited on); a file larger than MaxPictureFileSize gives "Image
    // trop grande : fichier de N octets (1610612736 au plus)". Either way
    // no more than the headers are read.
    explicit PictureReader(const std::string& path);

    // Reads and decodes the pixels. Throws what decodeBmp throws, and
    // "Impossible d'ouvrir le fichier PATH" when the file can no longer be
    // read whole.
    Surface decode() const;

private:
    // The size the header was checked against.
    std::uint64_t checkedSize() const;

    std::string path_;
    InputFile file_;
    std::vector<std::uint8_t> header_; // the file's first bytes, checked
};

// PictureReader(path).decode(). Nothing but the returned surface comes of
// it: on any failure the caller's plane stays as it was.
Surface loadPicture(const std::string& path);

} // namespace quilbrix

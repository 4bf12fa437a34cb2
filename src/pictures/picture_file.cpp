#include "pictures/picture_file.h"

#include "base/error.h"
#include "base/paths.h"
#include "pictures/bmp.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace quilbrix {

namespace {

// The part of the file name after its last dot, as written; empty when the
// name has no dot. Dots in folder names do not count.
std::string extensionOf(const std::string& path)
{
    const std::size_t nameStart = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart))
        return {};
    return path.substr(dot + 1);
}

std::string lowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The extension is judged before the file is even looked at.
const std::string& checkedKind(const std::string& path, PictureFormats formats)
{
    const std::string extension = extensionOf(path);
    const std::string kind = lowerAscii(extension);
    if (kind == "ico" || kind == "wmf" || kind == "emf")
        throw Error("Impossible de modifier que les images comportant un bitmap");
    if (kind != "bmp" && !(kind == "png" && formats == PictureFormats::BitmapsAndPng))
        throw Error("Extension de fichier graphique inconnue (." + extension + ")");
#ifndef QUILBRIX_HAS_PNG
    if (kind == "png")
        throw Error("Ce programme a été construit sans les images PNG (." + extension + ")");
#endif
    return path;
}

bool isPng(const std::string& path)
{
    return lowerAscii(extensionOf(path)) == "png";
}

} // namespace

PictureReader::PictureReader(const std::string& path, PictureFormats formats)
    : file_(std::make_unique<InputFile>(pathFromUtf8(checkedKind(path, formats))))
{
    if (file_->size() > MaxPictureFileSize)
        throw Error("Image trop grande : fichier de " + std::to_string(file_->size()) + " octets ("
            + std::to_string(MaxPictureFileSize) + " au plus)");
#ifdef QUILBRIX_HAS_PNG
    if (isPng(path)) {
        png_.emplace(source(), file_->size());
        return;
    }
#endif
    header_ = file_->read(0, BmpHeaderBytes);
    // A file that shrank since it was opened is judged by what it holds.
    checkBmpHeader(header_.data(), header_.size(), checkedSize());
}

FileSource PictureReader::source() const
{
    return [file = file_.get()](std::uint64_t offset, std::uint8_t* into, std::size_t count) {
        return file->readAt(offset, into, count);
    };
}

std::uint64_t PictureReader::checkedSize() const
{
    return header_.size() < BmpHeaderBytes ? header_.size() : file_->size();
}

Surface PictureReader::decode() const
{
#ifdef QUILBRIX_HAS_PNG
    if (png_)
        return png_->decode();
#endif
    // The pixels go straight from the file into the surface, a band of
    // rows at a time.
    return decodeBmp(header_.data(), header_.size(), checkedSize(), source());
}

PictureBands::PictureBands(const PictureReader& picture)
    : picture_(&picture)
{
#ifdef QUILBRIX_HAS_PNG
    if (picture.png_) {
        width_ = picture.png_->width();
        height_ = picture.png_->height();
        order_ = picture.png_->interlaced() ? BandOrder::Whole : BandOrder::TopDown;
        return;
    }
#endif
    BmpBands bmp(picture.header_.data(), picture.header_.size(), picture.checkedSize(), picture.source());
    width_ = bmp.width();
    height_ = bmp.height();
    topDown_ = bmp.topDown();
    order_ = bmp.rowsStored() ? BandOrder::Any : BandOrder::BottomUp;
    bmp_.emplace(std::move(bmp));
}

void PictureBands::decodeWhole()
{
    assert(!wholeRead_ && buffer_.empty());
    order_ = BandOrder::Whole;
}

Colour* PictureBands::band(int first, int count)
{
    assert(first >= 0 && count > 0 && first + count <= height_);
    if (order_ == BandOrder::Whole) {
        if (!wholeRead_) {
            wholeRead_ = true;
            whole_ = picture_->decode();
        }
        return whole_.row(first);
    }
    const std::size_t pixels = static_cast<std::size_t>(count) * static_cast<std::size_t>(width_);
    // Grown once to the largest band asked for; every pixel of a band is
    // decoded before it is handed out, so it is never filled.
    if (buffer_.size() < pixels)
        buffer_ = std::vector<Colour>(pixels);
#ifdef QUILBRIX_HAS_PNG
    if (order_ == BandOrder::TopDown) {
        picture_->png_->decodeRows(count, buffer_.data());
        return buffer_.data();
    }
#endif
    if (order_ == BandOrder::BottomUp)
        bmp_->decodeNextRunBand(first, count, buffer_.data());
    else
        bmp_->decode(first, count, buffer_.data());
    return buffer_.data();
}

void PictureBands::finish()
{
#ifdef QUILBRIX_HAS_PNG
    if (order_ == BandOrder::TopDown)
        picture_->png_->finish();
#endif
}

std::vector<std::uint8_t> encodePictureFile(const Surface& picture, const std::string& path)
{
#ifdef QUILBRIX_HAS_PNG
    if (isPng(path))
        return encodePng(picture);
#else
    if (isPng(path))
        throw Error("Ce programme a été construit sans les images PNG : " + path + " ne peut pas être écrit");
#endif
    return encodeBmp24(picture);
}

Surface loadPicture(const std::string& path)
{
    return PictureReader(path).decode();
}

} // namespace quilbrix

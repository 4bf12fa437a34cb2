#include "pictures/picture_file.h"

#include "base/error.h"
#include "base/paths.h"
#include "pictures/bmp.h"

#include <algorithm>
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
const std::string& checkedKind(const std::string& path)
{
    const std::string extension = extensionOf(path);
    const std::string kind = lowerAscii(extension);
    if (kind == "ico" || kind == "wmf" || kind == "emf")
        throw Error("Impossible de modifier que les images comportant un bitmap");
    if (kind != "bmp")
        throw Error("Extension de fichier graphique inconnue (." + extension + ")");
    return path;
}

} // namespace

PictureReader::PictureReader(const std::string& path)
    : path_(path)
    , file_(pathFromUtf8(checkedKind(path)))
{
    if (file_.size() > MaxPictureFileSize)
        throw Error("Image trop grande : fichier de " + std::to_string(file_.size()) + " octets ("
            + std::to_string(MaxPictureFileSize) + " au plus)");
    const std::vector<std::uint8_t> header = file_.read(0, BmpHeaderBytes);
    // A file that shrank since it was opened is judged by what it holds.
    checkBmpHeader(
        header.data(), header.size(), header.size() < BmpHeaderBytes ? header.size() : file_.size());
}

Surface PictureReader::decode() const
{
    const std::vector<std::uint8_t> bytes = file_.read(0, static_cast<std::size_t>(file_.size()));
    // The file shrank since it was opened: decode what is there, which the
    // reader then judges like any short file.
    return decodeBmp(bytes.data(), bytes.size());
}

Surface loadPicture(const std::string& path)
{
    return PictureReader(path).decode();
}

} // namespace quilbrix

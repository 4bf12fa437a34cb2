#pragma once

#include <filesystem>
#include <string>

namespace quilbrix {

// File names travel through the program as UTF-8 text (the window hands them
// over so, and messages are UTF-8). These convert at the file system's edge,
// where Windows would otherwise read a narrow string in its ANSI code page.

inline std::filesystem::path pathFromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8Text(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Whether the last part of `path` is longer than file systems take: 255
// bytes on POSIX systems, 255 UTF-16 units on Windows.
inline bool nameTooLong(const std::filesystem::path& path)
{
    return path.filename().native().size() > 255;
}

} // namespace quilbrix

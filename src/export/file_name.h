#pragma once

#include "base/paths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quilbrix {

// How a file `name` in `folder` (UTF-8; empty for the current folder) is
// shown to the user: the bare name in the current folder, the folder's path
// and the name otherwise.
inline std::string shownPathIn(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : utf8Text(pathFromUtf8(folder) / pathFromUtf8(name));
}

// Refuses, with Error, file names made from `baseName` that would not stay
// bare names inside `folder`: a folder separator or a drive would lead
// elsewhere, and a NUL character would cut the name short at the system.
// `fate` says what would befall the files ("écrits", "lus et écrits");
// `tail` ends the message.
void requireNamesInFolder(const std::string& baseName, const std::vector<std::string>& names,
    const std::filesystem::path& folder, const std::string& fate, const std::string& tail = "");

} // namespace quilbrix

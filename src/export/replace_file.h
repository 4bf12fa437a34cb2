#pragma once

#include "base/file_layer.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quilbrix {

// One file to write whole: its path and its content.
struct FileToWrite {
    std::filesystem::path target;
    const std::vector<std::uint8_t>* bytes;
};

// The fixed names of what a replacement keeps beside `target` while it
// runs: the new content ("<name>.quilbrix-tmp") and the old file set aside
// ("<name>.quilbrix-old"). Fixed, so that a replacement killed midway is
// recognised and cleaned up by the next one.
std::filesystem::path temporaryPathFor(const std::filesystem::path& target);
std::filesystem::path setAsidePathFor(const std::filesystem::path& target);

// Replaces every target with its content, all of them or none:
//  1. what an earlier replacement of the same targets left is cleaned up: a
//     file set aside whose target is missing is put back, any other
//     set-aside or temporary file of these targets is removed;
//  2. each content is written to its temporary file, then all of them are
//     flushed to stable storage, before any target is touched;
//  3. each existing target is set aside and its temporary file renamed in
//     its place;
//  4. the folders are synced, so that the renames survive a power cut, and
//     the files set aside are removed.
// If any step up to the folder sync fails, what was replaced is put back:
// the targets hold exactly what they held (or are absent where they were),
// and no temporary or set-aside file remains. Error then names the file
// and gives the system's reason in French ("Impossible de créer le
// fichier « X » : ...", "Impossible d'écrire ...", "Impossible de
// remplacer ..."), followed, for more than one target, by " ; aucun
// fichier n'a été modifié". Should putting back fail too, the message says
// instead which targets are new, which are old, and where an old version
// was left. A failure to remove a set-aside file after success is left for
// the next replacement to clean up.
void replaceFiles(std::span<const FileToWrite> files, FileLayer& layer = systemFiles());

// replaceFiles of the files `names` (UTF-8) in `folder` (UTF-8; empty for
// the current folder) with `contents`, in that order. Returns the files as
// shownPathIn gives them.
std::vector<std::string> replaceFilesIn(const std::string& folder, const std::vector<std::string>& names,
    const std::vector<std::vector<std::uint8_t>>& contents);

// replaceFiles of one file: `target` holds `bytes` whole, or keeps what it
// held.
void replaceFile(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes,
    FileLayer& layer = systemFiles());

} // namespace quilbrix

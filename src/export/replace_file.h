#pragma once

#include "base/file_layer.h"
#include "base/lock_file.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quilbrix {

// Ends the message of a failure that left every file of a set as it was,
// the level's files before a save as much as a set put back.
inline constexpr const char* NothingWritten = " ; aucun fichier n'a été modifié";

// One file to write whole: its path and its content.
struct FileToWrite {
    std::filesystem::path target;
    const std::vector<std::uint8_t>* bytes;
};

// The files of one set in one folder (a level's four files under its base
// name, the calculator files of its pack, a preview under its own name) are
// written by one program at a time, and replaced together.
//
// Beside them, while a replacement runs, lie only names that belong to the
// set: "<set>.quilbrix-lock", the lock; "<set>.quilbrix-prepared" and
// "<set>.quilbrix-commit", its journal, which lists every file the
// replacement makes; and, for each target, its new content
// "<target>.quilbrix-tmp-<random>" and its old version set aside
// "<target>.quilbrix-old-<random>". The random part is drawn anew each time,
// so that nobody can plant anything at those names beforehand; the journal
// is how they are found again. A name that would pass the file system's 255
// bytes is cut, with a digest of the whole name in place of its end.

// The lock of a set, held while the object lives. Taking it first puts
// right what a replacement of the set killed midway left (see
// replaceFiles): readers of a level take it too, so that they never read a
// mix of two saves.
class FileSetLock {
public:
    // Takes the lock of the set `setName` (UTF-8) in `folder` and recovers
    // the set. Throws Error when another program holds the lock ("Les
    // fichiers « <set> » sont en cours d'écriture par un autre programme
    // (verrou « <path> ») ...", saying how to clear a lock that stays), when
    // the lock cannot be made (the system's reason, given for `firstTarget`
    // when named: a folder that takes no new file takes none of the set's
    // either), or when the recovery fails; `tail` ends each message. Where
    // `folder` is no folder, nothing is locked: nothing can be written
    // there, and writing says so.
    FileSetLock(const std::filesystem::path& folder, const std::string& setName,
        FileLayer& layer = systemFiles(), const std::string& tail = "",
        const std::filesystem::path& firstTarget = {});

    const std::filesystem::path& folder() const { return folder_; }
    const std::string& setName() const { return setName_; }

private:
    std::filesystem::path folder_;
    std::string setName_;
    LockFile lock_;
};

// Replaces every target, all of them in the folder of `lock`, with its
// content, all of them or none:
//  1. every target that exists must be a regular file (never a link, a
//     folder or a device): anything else is refused before a byte is
//     written;
//  2. the journal is written, naming the files to come, then each content
//     to its temporary file (created anew, never through a link, with the
//     permissions of the file it replaces); all of them, the journal
//     included, are flushed to stable storage together;
//  3. the journal is renamed "<set>.quilbrix-commit" and the folder synced:
//     from then on the new set is the one that stands;
//  4. each existing target is set aside and its temporary file renamed in
//     its place; the folder is synced; the set-aside files and the journal
//     are removed.
// A program killed (or a machine cut off) at any instant leaves a journal
// that the next FileSetLock of the set reads: before step 3 completes, it
// puts the old set back and removes the new files; after, it finishes
// putting the new set in place. Either way the set is whole: old or new,
// never a mix.
// If a step fails while the program runs, what was replaced is put back:
// the targets hold exactly what they held (or are absent where they were),
// and nothing of the replacement remains. Error then names the file and
// gives the system's reason in French ("Impossible de créer le fichier
// « X » : ...", "Impossible d'écrire ...", "Impossible de remplacer ..."),
// followed, for more than one target, by " ; aucun fichier n'a été
// modifié". Should putting back fail too, the message says instead which
// targets are new, which are old, and where an old version was left.
void replaceFiles(const FileSetLock& lock, std::span<const FileToWrite> files, FileLayer& layer = systemFiles());

// replaceFiles under the lock of the set `setName`, taken for the call.
void replaceFiles(
    const std::string& setName, std::span<const FileToWrite> files, FileLayer& layer = systemFiles());

// replaceFiles of the files `names` (UTF-8) in the folder of `lock` (UTF-8
// `folder`, as the lock was given it; empty for the current folder) with
// `contents`, in that order. Returns the files as shownPathIn gives them.
std::vector<std::string> replaceFilesIn(const FileSetLock& lock, const std::string& folder,
    const std::vector<std::string>& names, const std::vector<std::vector<std::uint8_t>>& contents,
    FileLayer& layer = systemFiles());

// replaceFiles of one file, a set of its own under its file name: `target`
// holds `bytes` whole, or keeps what it held.
void replaceFile(const std::filesystem::path& target, const std::vector<std::uint8_t>& bytes,
    FileLayer& layer = systemFiles());

// The name of a file beside a set or a target: `name` followed by `suffix`,
// within the 255 bytes a file system takes.
std::string sideName(const std::string& name, const std::string& suffix);

} // namespace quilbrix

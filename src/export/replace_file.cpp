#include "export/replace_file.h"

#include "base/error.h"
#include "base/paths.h"
#include "base/system_reason.h"
#include "export/file_name.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <system_error>

namespace quilbrix {

namespace {

using std::filesystem::path;

const char* const NothingChanged = " ; aucun fichier n'a été modifié";

bool present(const path& file)
{
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(file, ec);
    return !ec && status.type() != std::filesystem::file_type::not_found;
}

std::string fileMessage(const char* action, const path& target, std::error_code reason)
{
    return std::string("Impossible ") + action + " le fichier « " + utf8Text(target)
        + " » : " + systemReason(reason);
}

// Temporary files that earlier versions numbered when the plain name was
// taken: "<name>.quilbrix-tmp1" to "<name>.quilbrix-tmp999".
bool isNumberedTemporary(const path& entry, const std::string& prefix)
{
    const std::string name = utf8Text(entry.filename());
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
        [](char c) { return c >= '0' && c <= '9'; });
}

// The folders the targets lie in, each once.
std::vector<path> foldersOf(std::span<const FileToWrite> files)
{
    std::vector<path> folders;
    for (const FileToWrite& file : files)
        if (std::find(folders.begin(), folders.end(), file.target.parent_path()) == folders.end())
            folders.push_back(file.target.parent_path());
    return folders;
}

// Step 1: what a replacement of these targets killed midway left behind.
void cleanUpEarlierReplacement(std::span<const FileToWrite> files, FileLayer& layer)
{
    for (const FileToWrite& file : files) {
        const path setAside = setAsidePathFor(file.target);
        if (present(setAside)) {
            // Set aside and never replaced: it is the target's only version.
            std::error_code ec
                = present(file.target) ? layer.remove(setAside) : layer.rename(setAside, file.target);
            if (ec)
                throw Error(fileMessage("de remplacer", file.target, ec) + " (le fichier « "
                    + utf8Text(setAside) + " » laissé par un enregistrement interrompu ne peut être rangé)");
        }
        const path temporary = temporaryPathFor(file.target);
        if (present(temporary))
            layer.remove(temporary);
    }
    // Numbered temporaries are found by listing the folders concerned.
    for (const path& folder : foldersOf(files)) {
        std::vector<std::string> prefixes;
        for (const FileToWrite& file : files)
            if (file.target.parent_path() == folder)
                prefixes.push_back(utf8Text(temporaryPathFor(file.target).filename()));
        std::error_code ec;
        std::vector<path> leftovers;
        for (auto entry = std::filesystem::directory_iterator(folder.empty() ? path(".") : folder, ec);
             !ec && entry != std::filesystem::directory_iterator(); entry.increment(ec))
            if (std::any_of(prefixes.begin(), prefixes.end(),
                    [&](const std::string& prefix) { return isNumberedTemporary(entry->path(), prefix); }))
                leftovers.push_back(entry->path());
        for (const path& leftover : leftovers)
            layer.remove(leftover);
    }
}

// Step 2: every temporary file written, then every one flushed and closed.
// All are written before the first is flushed, so that the system puts them
// on stable storage together rather than one wait after another. Returns the
// index of the file that failed with the system's reason and the action
// that failed; the temporaries [0, created) may exist and every handle is
// closed either way.
struct WriteFailure {
    std::size_t file = 0;
    std::error_code reason;
    const char* action = nullptr;
};

WriteFailure writeTemporaries(std::span<const FileToWrite> files, FileLayer& layer, std::size_t& created)
{
    std::vector<FileLayer::Handle> handles(files.size());
    std::size_t open = 0; // handles [closed, open) are open
    std::size_t closed = 0;
    const auto closeRest = [&] {
        for (; closed < open; ++closed)
            layer.close(handles[closed]);
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::error_code ec = layer.create(temporaryPathFor(files[i].target), handles[i]);
        ++created; // a temporary file may exist even when creating it failed
        if (ec) {
            closeRest();
            return { i, ec, "de créer" };
        }
        ++open;
        if (const std::error_code wrote = layer.write(handles[i], files[i].bytes->data(), files[i].bytes->size())) {
            closeRest();
            return { i, wrote, "d'écrire" };
        }
        layer.startFlush(handles[i]);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::error_code flushed = layer.flush(handles[i]);
        // Closing hands the last bytes to the system, and some file systems
        // report a full disk only then.
        const std::error_code ec = layer.close(handles[i]);
        ++closed;
        if (flushed || ec) {
            closeRest();
            return { i, flushed ? flushed : ec, "d'écrire" };
        }
    }
    return {};
}

// What became of one target while the replacement ran.
enum class Fate { Untouched, SetAside, Replaced };

} // namespace

path temporaryPathFor(const path& target)
{
    path temporary = target;
    temporary += ".quilbrix-tmp";
    return temporary;
}

path setAsidePathFor(const path& target)
{
    path setAside = target;
    setAside += ".quilbrix-old";
    return setAside;
}

void replaceFiles(std::span<const FileToWrite> files, FileLayer& layer)
{
    const std::string unchanged = files.size() > 1 ? NothingChanged : "";
    cleanUpEarlierReplacement(files, layer);

    std::size_t created = 0;
    if (const WriteFailure failure = writeTemporaries(files, layer, created); failure.reason) {
        for (std::size_t i = 0; i < created; ++i)
            layer.remove(temporaryPathFor(files[i].target));
        throw Error(fileMessage(failure.action, files[failure.file].target, failure.reason) + unchanged);
    }

    std::vector<bool> existed(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        existed[i] = present(files[i].target);
    std::vector<Fate> fates(files.size(), Fate::Untouched);

    // Puts every target back as it was; returns a description of the
    // targets that could not be, empty when all were.
    const auto putBack = [&]() -> std::string {
        std::string newer, older, keptAside;
        for (std::size_t i = files.size(); i-- > 0;) {
            const path& target = files[i].target;
            std::error_code ec;
            if (fates[i] == Fate::Replaced)
                ec = existed[i] ? layer.rename(setAsidePathFor(target), target) : layer.remove(target);
            else if (fates[i] == Fate::SetAside)
                ec = layer.rename(setAsidePathFor(target), target);
            layer.remove(temporaryPathFor(target));
            const std::string name = utf8Text(target.filename());
            if (!ec) {
                if (existed[i])
                    older = name + (older.empty() ? "" : ", ") + older;
                continue;
            }
            if (fates[i] == Fate::Replaced)
                newer = name + (newer.empty() ? "" : ", ") + newer;
            if (existed[i])
                keptAside += " ; l'ancien " + name + " est resté sous "
                    + utf8Text(setAsidePathFor(target).filename());
        }
        if (newer.empty() && keptAside.empty())
            return {};
        return " ; la remise en état a échoué : nouveaux : " + newer
            + " ; anciens : " + (older.empty() ? std::string("aucun") : older) + keptAside;
    };
    const auto fail = [&](const std::string& message) {
        const std::string state = putBack();
        throw Error(message + (state.empty() ? unchanged : state));
    };

    for (std::size_t i = 0; i < files.size(); ++i) {
        const path& target = files[i].target;
        if (existed[i]) {
            if (const std::error_code ec = layer.rename(target, setAsidePathFor(target)))
                fail(fileMessage("de remplacer", target, ec));
            fates[i] = Fate::SetAside;
        }
        if (const std::error_code ec = layer.rename(temporaryPathFor(target), target))
            fail(fileMessage("de remplacer", target, ec));
        fates[i] = Fate::Replaced;
    }

    for (const path& folder : foldersOf(files))
        if (const std::error_code ec = layer.syncFolder(folder))
            fail(fileMessage("de remplacer", files.front().target, ec));

    for (std::size_t i = 0; i < files.size(); ++i)
        if (existed[i])
            layer.remove(setAsidePathFor(files[i].target));
}

std::vector<std::string> replaceFilesIn(const std::string& folder, const std::vector<std::string>& names,
    const std::vector<std::vector<std::uint8_t>>& contents)
{
    assert(names.size() == contents.size());
    std::vector<FileToWrite> files;
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < names.size(); ++i) {
        files.push_back(FileToWrite { pathFromUtf8(folder) / pathFromUtf8(names[i]), &contents[i] });
        shown.push_back(shownPathIn(folder, names[i]));
    }
    replaceFiles(files);
    return shown;
}

void replaceFile(const path& target, const std::vector<std::uint8_t>& bytes, FileLayer& layer)
{
    const FileToWrite file { target, &bytes };
    replaceFiles(std::span(&file, 1), layer);
}

} // namespace quilbrix

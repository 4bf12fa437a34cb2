#include "export/replace_file.h"

#include "base/error.h"
#include "base/input_file.h"
#include "base/paths.h"
#include "base/system_reason.h"
#include "export/file_name.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace quilbrix {

namespace {

using std::filesystem::file_type;
using std::filesystem::path;

const char* const JournalMagic = "quilbrix-journal 1\n";
// A journal names at most a few files; anything longer is not one of ours.
constexpr std::uint64_t JournalLimit = 64 * 1024;

file_type typeOf(const path& file)
{
    std::error_code ec;
    return std::filesystem::symlink_status(file, ec).type();
}

bool isRegular(const path& file)
{
    return typeOf(file) == file_type::regular;
}

bool present(const path& file)
{
    const file_type type = typeOf(file);
    return type != file_type::not_found && type != file_type::none;
}

std::string fileMessage(const char* action, const path& target, std::error_code reason)
{
    return std::string("Impossible ") + action + " le fichier « " + utf8Text(target)
        + " » : " + systemReason(reason);
}

std::uint64_t digest(const std::uint8_t* bytes, std::size_t size)
{
    std::uint64_t h = 0xCBF29CE484222325ull; // FNV-1a
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

// The digest of the whole file at `file`, or one no content has when it
// cannot be read.
std::uint64_t contentDigest(const path& file)
{
    try {
        const InputFile input(file);
        const std::vector<std::uint8_t> bytes = input.read(0, static_cast<std::size_t>(input.size()));
        return digest(bytes.data(), bytes.size());
    } catch (const Error&) {
        return 0;
    }
}

std::uint64_t digest(const std::string& text)
{
    return digest(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string hex(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A part of a name that nobody can guess before the replacement runs.
std::string randomPart()
{
    std::random_device device;
    const std::uint64_t high = device();
    return hex((high << 32) ^ device());
}

// --- The journal --------------------------------------------------------

// One file of a replacement, by its names in the folder.
struct Entry {
    std::string target;
    std::string temporary;
    std::string setAside;
    bool existed = false;
    // The digest of the new content: what tells the new file, renamed in
    // where there was none, from a file someone made there since.
    std::uint64_t content = 0;
};

path preparedPath(const path& folder, const std::string& set)
{
    return folder / pathFromUtf8(sideName(set, ".quilbrix-prepared"));
}

path commitPath(const path& folder, const std::string& set)
{
    return folder / pathFromUtf8(sideName(set, ".quilbrix-commit"));
}

// Names are stored with their length, so that any byte a name may hold
// (a line end included) reads back as it was; a digest of the whole
// closes the journal, so that a journal cut short reads as no journal.
std::vector<std::uint8_t> journalBytes(const std::vector<Entry>& entries)
{
    std::string text = JournalMagic + std::to_string(entries.size()) + "\n";
    const auto name = [&](const std::string& n) { text += std::to_string(n.size()) + ":" + n + "\n"; };
    for (const Entry& e : entries) {
        name(e.target);
        name(e.temporary);
        name(e.setAside);
        text += e.existed ? "1\n" : "0\n";
        text += hex(e.content) + "\n";
    }
    text += hex(digest(text)) + "\n";
    return { text.begin(), text.end() };
}

std::optional<std::vector<Entry>> parseJournal(const std::vector<std::uint8_t>& bytes)
{
    const std::string text(bytes.begin(), bytes.end());
    if (text.size() < 18 || text.back() != '\n')
        return std::nullopt;
    const std::size_t bodyEnd = text.size() - 17;
    const std::string body = text.substr(0, bodyEnd);
    if (text.compare(bodyEnd, 16, hex(digest(body))) != 0 || body.rfind(JournalMagic, 0) != 0)
        return std::nullopt;

    std::size_t at = std::string(JournalMagic).size();
    const auto number = [&](char end) -> std::optional<std::size_t> {
        std::size_t value = 0, digits = 0;
        for (; at < body.size() && body[at] >= '0' && body[at] <= '9' && digits < 9; ++at, ++digits)
            value = value * 10 + static_cast<std::size_t>(body[at] - '0');
        if (digits == 0 || at >= body.size() || body[at] != end)
            return std::nullopt;
        ++at;
        return value;
    };
    // A name of our own making: a bare file name, never a path.
    const auto name = [&]() -> std::optional<std::string> {
        const auto length = number(':');
        if (!length || *length == 0 || *length > body.size() - at || body.size() - at - *length < 1)
            return std::nullopt;
        std::string n = body.substr(at, *length);
        at += *length;
        if (body[at++] != '\n' || n == "." || n == ".." || n.find_first_of(std::string("/\0", 2)) != n.npos
#ifdef _WIN32
            || n.find_first_of("\\:") != n.npos
#endif
        )
            return std::nullopt;
        return n;
    };
    const auto count = number('\n');
    if (!count)
        return std::nullopt;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < *count; ++i) {
        Entry e;
        const auto target = name(), temporary = name(), setAside = name();
        const auto existed = number('\n');
        if (!target || !temporary || !setAside || !existed || *existed > 1 || body.size() - at < 17
            || body[at + 16] != '\n')
            return std::nullopt;
        std::uint64_t content = 0;
        for (std::size_t i = 0; i < 16; ++i) {
            const char c = body[at + i];
            const int value = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (value < 0)
                return std::nullopt;
            content = (content << 4) | static_cast<std::uint64_t>(value);
        }
        at += 17;
        entries.push_back(Entry { *target, *temporary, *setAside, *existed == 1, content });
    }
    if (at != body.size())
        return std::nullopt;
    return entries;
}

// The journal at `file`, or nothing when it is not a whole journal of ours.
std::optional<std::vector<Entry>> readJournal(const path& file)
{
    try {
        const InputFile input(file);
        if (input.size() > JournalLimit)
            return std::nullopt;
        return parseJournal(input.read(0, static_cast<std::size_t>(input.size())));
    } catch (const Error&) {
        return std::nullopt;
    }
}

// --- Recovery -----------------------------------------------------------

// What the recovery of a set does to its files. Every rename is of a
// regular file: whatever else stands at a name the journal gives (a link
// planted there) is never moved into a target's place.
class Recovery {
public:
    Recovery(const path& folder, const std::string& set, FileLayer& layer, const std::string& tail)
        : folder_(folder)
        , set_(set)
        , layer_(layer)
        , tail_(tail)
    { }

    void run()
    {
        const path commit = commitPath(folder_, set_);
        const path prepared = preparedPath(folder_, set_);
        forgetOddJournal(commit);
        forgetOddJournal(prepared);
        const bool committed = isRegular(commit);
        if (!committed && !isRegular(prepared))
            return;
        const path journal = committed ? commit : prepared;
        const std::optional<std::vector<Entry>> entries = readJournal(journal);
        if (!entries) {
            // A commit record is flushed whole before it takes its name:
            // one that does not read is none of ours, and nobody can tell
            // which set stands.
            if (committed)
                throw Error("Le journal « " + utf8Text(journal)
                    + " » d'un enregistrement interrompu est illisible, et les fichiers de « " + set_
                    + " » peuvent mêler deux enregistrements : vérifiez-les, puis supprimez ce journal"
                    + tail_);
            // An intent that never reached the disk whole: nothing was
            // replaced after it, so only files it would name may be left.
            remove(journal);
            return;
        }
        for (const Entry& e : *entries)
            committed ? finish(e) : undo(e);
        if (const std::error_code ec = layer_.syncFolder(folder_))
            throw failure(folder_ / pathFromUtf8(entries->empty() ? set_ : entries->front().target), ec);
        remove(journal);
        if (committed)
            remove(prepared);
    }

private:
    path at(const std::string& name) const { return folder_ / pathFromUtf8(name); }

    Error failure(const path& file, std::error_code ec) const
    {
        return Error(fileMessage("de remettre en état", file, ec) + " (un enregistrement interrompu de « " + set_
            + " » n'a pu être ni terminé ni annulé ; son journal « "
            + utf8Text(isRegular(commitPath(folder_, set_)) ? commitPath(folder_, set_)
                                                             : preparedPath(folder_, set_))
            + " » est resté en place pour une nouvelle tentative)" + tail_);
    }

    void rename(const path& from, const path& to)
    {
        if (const std::error_code ec = layer_.rename(from, to))
            throw failure(to, ec);
    }

    // Removing a name never reaches what a link points at.
    void remove(const path& file)
    {
        const file_type type = typeOf(file);
        if (type == file_type::not_found || type == file_type::none || type == file_type::directory)
            return;
        if (const std::error_code ec = layer_.remove(file))
            throw failure(file, ec);
    }

    void forgetOddJournal(const path& journal)
    {
        if (present(journal) && !isRegular(journal))
            remove(journal);
    }

    // The new set stands: every new file still aside goes into place.
    void finish(const Entry& e)
    {
        if (isRegular(at(e.temporary)))
            rename(at(e.temporary), at(e.target));
        remove(at(e.setAside));
    }

    // The old set stands: every old file set aside comes back, every new
    // file goes.
    void undo(const Entry& e)
    {
        const path target = at(e.target);
        if (isRegular(at(e.setAside)))
            rename(at(e.setAside), target);
        else if (!e.existed && !present(at(e.temporary)) && isRegular(target) && contentDigest(target) == e.content)
            remove(target); // the new file, renamed in where there was none
        remove(at(e.temporary));
    }

    path folder_;
    std::string set_;
    FileLayer& layer_;
    std::string tail_;
};

// What versions before the journal left under fixed names: an old version
// set aside and never replaced comes back, any other is removed; only
// regular files, never a link someone planted.
void cleanUpFixedNames(std::span<const FileToWrite> files, FileLayer& layer, const std::string& tail)
{
    for (const FileToWrite& file : files) {
        path setAside = file.target;
        setAside += ".quilbrix-old";
        if (isRegular(setAside)) {
            const std::error_code ec
                = present(file.target) ? layer.remove(setAside) : layer.rename(setAside, file.target);
            if (ec)
                throw Error(fileMessage("de remplacer", file.target, ec) + " (le fichier « " + utf8Text(setAside)
                    + " » laissé par un enregistrement interrompu ne peut être rangé)" + tail);
        }
        path temporary = file.target;
        temporary += ".quilbrix-tmp";
        if (isRegular(temporary))
            layer.remove(temporary);
    }
}

// Every target that exists is a regular file: renaming over a folder
// fails only after the files before it were replaced, and over a device or
// a link it would put an ordinary file in the place of something else.
void checkTargets(std::span<const FileToWrite> files, const std::string& tail)
{
    for (const FileToWrite& file : files) {
        // The files made beside a target have names cut to fit: a target's
        // own name too long would fail only when it is renamed in.
        if (nameTooLong(file.target))
            throw Error(fileMessage("de créer", file.target, std::make_error_code(std::errc::filename_too_long))
                + tail);
        const file_type type = typeOf(file.target);
        if (type == file_type::not_found || type == file_type::regular)
            continue;
        throw Error("Impossible de créer le fichier « " + utf8Text(file.target) + " » : "
            + (type == file_type::directory ? "un dossier porte ce nom"
                                            : "un élément qui n'est pas un fichier ordinaire porte ce nom")
            + tail);
    }
}

// A failure while writing: the file it concerns (an index into the
// targets, or none for the journal), the action and the system's reason.
struct WriteFailure {
    std::size_t file = 0;
    std::error_code reason;
    const char* action = nullptr;
};

// Writes the journal and every temporary file, then flushes and closes them
// all. All are written before the first is flushed, so that the system
// puts them on stable storage together rather than one wait after another.
// `made` counts the files created (the journal first), which may exist even
// when the call fails; every handle is closed either way.
WriteFailure writeAside(const path& journal, const std::vector<std::uint8_t>& journalContent,
    const std::vector<path>& temporaries, std::span<const FileToWrite> files, FileLayer& layer,
    std::size_t& made)
{
    const std::size_t count = files.size() + 1; // the journal, then each file
    std::vector<FileLayer::Handle> handles(count);
    std::size_t open = 0, closed = 0; // handles [closed, open) are open
    const auto closeRest = [&] {
        for (; closed < open; ++closed)
            layer.close(handles[closed]);
    };
    // Failures of the journal are reported under the first target's name:
    // that is the save the user asked for.
    const auto fileOf = [](std::size_t i) { return i == 0 ? 0 : i - 1; };
    for (std::size_t i = 0; i < count; ++i) {
        const path& name = i == 0 ? journal : temporaries[i - 1];
        const path modeOf = i == 0 ? path() : files[i - 1].target;
        const std::vector<std::uint8_t>& bytes = i == 0 ? journalContent : *files[i - 1].bytes;
        const std::error_code ec = layer.create(name, modeOf, handles[i]);
        ++made;
        if (ec) {
            closeRest();
            return { fileOf(i), ec, "de créer" };
        }
        ++open;
        if (const std::error_code wrote = layer.write(handles[i], bytes.data(), bytes.size())) {
            closeRest();
            return { fileOf(i), wrote, "d'écrire" };
        }
        layer.startFlush(handles[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::error_code flushed = layer.flush(handles[i]);
        // Closing hands the last bytes to the system, and some file systems
        // report a full disk only then.
        const std::error_code ec = layer.close(handles[i]);
        ++closed;
        if (flushed || ec) {
            closeRest();
            return { fileOf(i), flushed ? flushed : ec, "d'écrire" };
        }
    }
    return {};
}

// What became of one target while the replacement ran.
enum class Fate { Untouched, SetAside, Replaced };

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text.empty() ? "aucun" : text;
}

} // namespace

std::string sideName(const std::string& name, const std::string& suffix)
{
    constexpr std::size_t Limit = 255;
    if (name.size() + suffix.size() <= Limit)
        return name + suffix;
    // Cut where no UTF-8 sequence is split, and keep the whole name's
    // digest, so that two long names keep different side names.
    std::size_t keep = Limit - suffix.size() - 17;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep) + "~" + hex(digest(name)) + suffix;
}

FileSetLock::FileSetLock(const path& folder, const std::string& setName, FileLayer& layer,
    const std::string& tail, const path& firstTarget)
    : folder_(folder)
    , setName_(setName)
{
    // Where there is no folder there is nothing to lock or recover, and
    // writing there fails with its own message.
    std::error_code missing;
    if (!std::filesystem::is_directory(folder.empty() ? path(".") : folder, missing))
        return;
    const path lockPath = folder / pathFromUtf8(sideName(setName, ".quilbrix-lock"));
    if (const std::error_code ec = LockFile::take(lockPath, lock_)) {
        if (ec == std::errc::resource_unavailable_try_again)
            throw Error("Les fichiers « " + setName + " » sont en cours d'écriture par un autre programme (verrou « "
                + utf8Text(lockPath)
                + " ») : attendez qu'il ait fini, puis recommencez. Le verrou d'un programme arrêté se libère "
                  "de lui-même ; si ce message revient alors qu'aucun autre programme ne tourne, supprimez ce "
                  "fichier"
                + tail);
        if (ec == std::errc::file_exists || ec == std::errc::too_many_symbolic_link_levels)
            throw Error("Impossible de créer le verrou « " + utf8Text(lockPath)
                + " » : un élément qui n'est pas un fichier ordinaire porte ce nom" + tail);
        // A folder that refuses new files refuses the files themselves too:
        // that is what the user asked for, and what the message names.
        throw Error(fileMessage("de créer", firstTarget.empty() ? lockPath : firstTarget, ec) + tail);
    }
    Recovery(folder, setName, layer, tail).run();
}

void replaceFiles(const FileSetLock& lock, std::span<const FileToWrite> files, FileLayer& layer)
{
    const std::string unchanged = files.size() > 1 ? NothingWritten : "";
    const path& folder = lock.folder();
    for ([[maybe_unused]] const FileToWrite& file : files)
        assert(file.target.parent_path() == folder);
    cleanUpFixedNames(files, layer, unchanged);
    checkTargets(files, unchanged);

    const std::string token = randomPart();
    std::vector<Entry> entries;
    std::vector<path> temporaries, setAsides;
    for (const FileToWrite& file : files) {
        const std::string name = utf8Text(file.target.filename());
        entries.push_back(Entry { name, sideName(name, ".quilbrix-tmp-" + token),
            sideName(name, ".quilbrix-old-" + token), present(file.target),
            digest(file.bytes->data(), file.bytes->size()) });
        temporaries.push_back(folder / pathFromUtf8(entries.back().temporary));
        setAsides.push_back(folder / pathFromUtf8(entries.back().setAside));
    }
    const path prepared = preparedPath(folder, lock.setName());
    const path commit = commitPath(folder, lock.setName());

    // Until the commit record stands, failing means removing what was made.
    std::size_t made = 0;
    const auto removeMade = [&] {
        for (std::size_t i = made; i-- > 1;)
            layer.remove(temporaries[i - 1]);
        if (made > 0)
            layer.remove(prepared);
    };
    if (const WriteFailure failure = writeAside(prepared, journalBytes(entries), temporaries, files, layer, made);
        failure.reason) {
        removeMade();
        throw Error(fileMessage(failure.action, files[failure.file].target, failure.reason) + unchanged);
    }
    if (const std::error_code ec = layer.rename(prepared, commit)) {
        removeMade();
        throw Error(fileMessage("de remplacer", files.front().target, ec) + unchanged);
    }
    if (const std::error_code ec = layer.syncFolder(folder)) {
        // The commit may or may not have reached the disk: it is taken back.
        layer.rename(commit, prepared);
        removeMade();
        throw Error(fileMessage("de remplacer", files.front().target, ec) + unchanged);
    }

    std::vector<Fate> fates(files.size(), Fate::Untouched);
    // Puts every target back as it was; returns a description of the
    // targets that could not be, empty when all were.
    const auto putBack = [&]() -> std::string {
        // The journal goes back to its first name before anything is undone:
        // a program killed while undoing then leaves the old set to finish.
        layer.rename(commit, prepared);
        layer.syncFolder(folder);
        std::vector<std::string> newer, older, keptAside;
        bool whole = true;
        for (std::size_t i = files.size(); i-- > 0;) {
            const path& target = files[i].target;
            std::error_code ec;
            if (fates[i] == Fate::Replaced)
                ec = entries[i].existed ? layer.rename(setAsides[i], target) : layer.remove(target);
            else if (fates[i] == Fate::SetAside)
                ec = layer.rename(setAsides[i], target);
            if (fates[i] != Fate::Replaced)
                layer.remove(temporaries[i]);
            const std::string name = utf8Text(target.filename());
            if (!ec) {
                if (entries[i].existed)
                    older.insert(older.begin(), name);
                continue;
            }
            whole = false;
            if (fates[i] == Fate::Replaced)
                newer.insert(newer.begin(), name);
            if (entries[i].existed)
                keptAside.insert(keptAside.begin(),
                    " ; l'ancien " + name + " est resté sous " + entries[i].setAside);
        }
        if (whole) {
            layer.remove(prepared);
            return {};
        }
        std::string state = " ; la remise en état a échoué : nouveaux : " + joined(newer)
            + " ; anciens : " + joined(older);
        for (const std::string& line : keptAside)
            state += line;
        return state + " ; le prochain enregistrement de ces fichiers remettra les anciens en place";
    };
    const auto fail = [&](const std::string& message) {
        const std::string state = putBack();
        throw Error(message + (state.empty() ? unchanged : state));
    };

    for (std::size_t i = 0; i < files.size(); ++i) {
        const path& target = files[i].target;
        if (entries[i].existed) {
            if (const std::error_code ec = layer.rename(target, setAsides[i]))
                fail(fileMessage("de remplacer", target, ec));
            fates[i] = Fate::SetAside;
        }
        if (const std::error_code ec = layer.rename(temporaries[i], target)) {
            // The folder is there (the target was just set aside in it):
            // what is missing is the new file, which someone removed.
            if (ec == std::errc::no_such_file_or_directory && !present(temporaries[i]))
                fail("Impossible de remplacer le fichier « " + utf8Text(target) + " » : sa nouvelle version « "
                    + entries[i].temporary + " » a disparu pendant l'enregistrement");
            fail(fileMessage("de remplacer", target, ec));
        }
        fates[i] = Fate::Replaced;
    }
    if (const std::error_code ec = layer.syncFolder(folder))
        fail(fileMessage("de remplacer", files.front().target, ec));

    // The new set stands. Should an old version fail to go, the journal
    // stays, and the next lock of the set removes what it names.
    bool removed = true;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (entries[i].existed && layer.remove(setAsides[i]))
            removed = false;
    if (removed)
        layer.remove(commit);
}

void replaceFiles(const std::string& setName, std::span<const FileToWrite> files, FileLayer& layer)
{
    assert(!files.empty());
    const FileSetLock lock(files.front().target.parent_path(), setName, layer,
        files.size() > 1 ? NothingWritten : "", files.front().target);
    replaceFiles(lock, files, layer);
}

std::vector<std::string> replaceFilesIn(const FileSetLock& lock, const std::string& folder,
    const std::vector<std::string>& names, const std::vector<std::vector<std::uint8_t>>& contents,
    FileLayer& layer)
{
    assert(names.size() == contents.size());
    std::vector<FileToWrite> files;
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < names.size(); ++i) {
        files.push_back(FileToWrite { lock.folder() / pathFromUtf8(names[i]), &contents[i] });
        shown.push_back(shownPathIn(folder, names[i]));
    }
    if (!files.empty())
        replaceFiles(lock, files, layer);
    return shown;
}

void replaceFile(const path& target, const std::vector<std::uint8_t>& bytes, FileLayer& layer)
{
    const FileToWrite file { target, &bytes };
    replaceFiles(utf8Text(target.filename()), std::span(&file, 1), layer);
}

} // namespace quilbrix

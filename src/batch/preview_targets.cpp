#include "batch/preview_targets.h"

#include "base/error.h"
#include "base/paths.h"
#include "base/system_reason.h"
#include "export/c_source.h"
#include "export/calculator_file.h"
#include "export/file_name.h"
#include "export/replace_file.h"
#include "export/save.h"
#include "state/plane_names.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <system_error>

namespace quilbrix {

namespace {

namespace fs = std::filesystem;

const char* const WrittenByPack = " que --pack écrit";

// A file a run reads or writes, and how messages name it.
struct RunFile {
    std::string shown; // the path as given, or as the summary shows it
    std::string what; // "le fichier de carte du plan de sprites"
    std::string by; // " que l'étape save écrit"
    fs::path path;
};

RunFile runFile(std::string shown, std::string what, std::string by)
{
    const fs::path path = pathFromUtf8(shown);
    return RunFile { std::move(shown), std::move(what), std::move(by), path };
}

// The path made absolute and normalised, links among its existing folders
// followed, so that "a/../b.bmp", "./b.bmp" and a path through a linked
// folder meet where they lead.
fs::path normalised(const fs::path& path)
{
    // Made absolute first: of a relative path none of whose parts exists,
    // weakly_canonical gives back the relative path.
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    fs::path full = fs::weakly_canonical(absolute, ec);
    if (ec)
        full = absolute.lexically_normal();
    return full;
}

bool sameFile(const RunFile& a, const RunFile& b)
{
    std::error_code ec;
    if (fs::exists(a.path, ec) && fs::exists(b.path, ec)) {
        const bool same = fs::equivalent(a.path, b.path, ec);
        if (!ec)
            return same;
    }
    return normalised(a.path) == normalised(b.path);
}

Error refusal(const RunFile& file, const std::string& reason)
{
    return Error(
        "Impossible d'écrire " + file.what + " dans « " + file.shown + " » : " + reason + NothingWritten);
}

// Refuses `file` when it is one of `others`.
void requireNoneIs(const RunFile& file, const std::vector<RunFile>& others)
{
    for (const RunFile& other : others)
        if (sameFile(file, other))
            throw refusal(file,
                "c'est aussi " + other.what + other.by
                    + (other.path == file.path ? std::string() : " (« " + other.shown + " »)"));
}

// Refuses a preview's target whose folder is not there, or which exists
// and is no regular file: replacing a folder fails only once the files
// before it are written, and replacing a device or a link would put an
// ordinary file in its place.
void requireWritablePlace(const RunFile& preview)
{
    const fs::path folder = preview.path.parent_path();
    const fs::path shownFolder = folder.empty() ? fs::path(".") : folder;
    std::error_code ec;
    const fs::file_status place = fs::status(shownFolder, ec);
    if (place.type() == fs::file_type::not_found)
        throw refusal(preview, "le dossier « " + utf8Text(shownFolder) + " » est introuvable");
    if (ec)
        throw refusal(preview, systemReason(ec));
    if (place.type() != fs::file_type::directory)
        throw refusal(preview, "« " + utf8Text(shownFolder) + " » n'est pas un dossier");

    const fs::file_status existing = fs::symlink_status(preview.path, ec);
    switch (existing.type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular: return;
    case fs::file_type::directory: throw refusal(preview, "un dossier porte ce nom");
    case fs::file_type::symlink: throw refusal(preview, "un lien symbolique porte ce nom");
    default:
        if (ec)
            throw refusal(preview, systemReason(ec));
        throw refusal(preview, "un élément qui n'est pas un fichier ordinaire porte ce nom");
    }
}

std::vector<RunFile> inputPictures(const BatchOptions& options)
{
    std::vector<RunFile> inputs;
    const auto add = [&](const std::string& file, const std::string& what) {
        if (!file.empty())
            inputs.push_back(runFile(file, what, ""));
    };
    add(options.spritePicture, std::string(SpritePlaneName) + " lu par --sprites");
    add(options.backgroundPicture, std::string(BackgroundPlaneName) + " lu par --background");
    add(options.fullPicture, std::string(FullPlaneName) + " lu par --full");
    return inputs;
}

// The files the save step and --pack write, in the order they write them.
std::vector<RunFile> savedFiles(const BatchOptions& options)
{
    std::vector<RunFile> files;
    if (std::find(options.steps.begin(), options.steps.end(), Step::Save) == options.steps.end())
        return files;
    const std::string& base = options.settings.baseName;
    const std::array<std::string, 4> names = levelFileNames(base);
    try {
        requireNamesInFolder(base, { names.begin(), names.end() }, pathFromUtf8(options.outputFolder), "");
    } catch (const Error&) {
        return files;
    }
    const char* const whats[]
        = { "le fichier de carte du plan de sprites", "le fichier de carte de l'arrière-plan",
              "le fichier de tuiles du plan de sprites", "le fichier de tuiles de l'arrière-plan" };
    for (std::size_t i = 0; i < names.size(); ++i)
        files.push_back(
            runFile(shownPathIn(options.outputFolder, names[i]), whats[i], " que l'étape save écrit"));

    if (!options.pack)
        return files;
    for (const CalculatorModel model : options.packTargets.calculators) {
        const char* calculator = model == CalculatorModel::Ti89 ? "TI-89"
            : model == CalculatorModel::Ti92Plus                ? "TI-92 Plus"
                                                                : "Voyage 200";
        files.push_back(runFile(shownPathIn(options.outputFolder, calculatorFileName(base, model)),
            std::string("le fichier groupe ") + calculator, WrittenByPack));
    }
    if (options.packTargets.cSource)
        files.push_back(
            runFile(shownPathIn(options.outputFolder, cHeaderName(base)), "l'en-tête C", WrittenByPack));
    return files;
}

} // namespace

void checkPreviewTargets(const BatchOptions& options)
{
    assert(!options.help && !options.decode && !options.packOnly);
    const std::vector<RunFile> inputs = inputPictures(options);
    const std::vector<RunFile> saved = savedFiles(options);

    std::vector<RunFile> previews;
    for (const PreviewOutput& output : options.previews) {
        const std::string kind = stepInfo(output.preview).name;
        RunFile preview = runFile(output.file, "l'aperçu " + kind, " d'un --preview précédent");
        requireWritablePlace(preview);
        requireNoneIs(preview, inputs);
        requireNoneIs(preview, saved);
        requireNoneIs(preview, previews);
        previews.push_back(std::move(preview));
    }
    // --pack writes after the save: a folder, a link or a device where one
    // of its files goes would be refused only once the level is written.
    for (const RunFile& file : saved) {
        if (file.by != WrittenByPack)
            continue;
        std::error_code ec;
        const fs::file_type type = fs::symlink_status(file.path, ec).type();
        if (type == fs::file_type::not_found || type == fs::file_type::regular)
            continue;
        throw Error("Impossible de créer le fichier « " + file.shown + " » : "
            + (type == fs::file_type::directory ? "un dossier porte ce nom"
                                                : "un élément qui n'est pas un fichier ordinaire porte ce nom")
            + NothingWritten);
    }
}

} // namespace quilbrix

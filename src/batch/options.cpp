#include "batch/options.h"

#include "base/error.h"
#include "pictures/bmp.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>

namespace quilbrix {

namespace {

struct OptionInfo {
    const char* name;
    bool takesValue;
    bool withRoad; // allowed without --decode
    bool withDecode; // allowed with --decode
};

const OptionInfo KnownOptions[] = {
    { "--sprites", true, true, false },
    { "--background", true, true, false },
    { "--full", true, true, false },
    { "--thresholds", true, true, false },
    { "--mask", true, true, false },
    { "--tile-size", true, true, true },
    { "--mirror", true, true, false },
    { "--base-name", true, true, true },
    { "--output-folder", true, true, true },
    { "--steps", true, true, false },
    { "--preview", true, true, false },
    { "--decode", false, true, true },
    { "--plane-size", true, false, true },
    { "--sprite-size", true, false, true },
    { "--background-size", true, false, true },
    { "--decode-format", true, false, true },
    { "--pack", true, true, true },
    { "--calc-folder", true, true, true },
    { "--quiet", false, true, true },
    { "--help", false, true, true },
};

const OptionInfo* findOption(std::string_view name)
{
    for (const OptionInfo& option : KnownOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

std::string inQuotes(std::string_view text)
{
    return "« " + std::string(text) + " »";
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// A whole number written with decimal digits only, or nothing.
std::optional<int> wholeNumber(std::string_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The length the window's name box gives a text: UTF-16 code units, so a
// character beyond the Basic Multilingual Plane counts twice. Every byte
// but the continuation bytes (10xxxxxx) starts a character, and a start
// byte of 11110xxx starts a four-byte one.
int nameBoxLength(std::string_view utf8)
{
    int length = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            length += byte >= 0xF0 ? 2 : 1;
    }
    return length;
}

Thresholds parseThresholds(std::string_view text)
{
    const std::vector<std::string_view> parts = split(text, ',');
    if (parts.size() != 3)
        throw UsageError("--thresholds attend trois seuils séparés par des virgules, comme 100,170,300 : "
            + inQuotes(text));
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::optional<int> value = wholeNumber(parts[static_cast<std::size_t>(i)]);
        if (!value || *value < ThresholdMin || *value > ThresholdMax)
            throw UsageError("Le seuil T" + std::to_string(i + 1) + " doit être un nombre entier de "
                + std::to_string(ThresholdMin) + " à " + std::to_string(ThresholdMax) + " : "
                + inQuotes(parts[static_cast<std::size_t>(i)]));
        values[i] = *value;
    }
    return Thresholds { values[0], values[1], values[2] };
}

// The names of the steps that pass `keep`, joined by commas, the last
// one by `last` (", " or " ou ").
template <class Keep> std::string stepNames(Keep keep, const char* last)
{
    std::vector<std::string> names;
    for (const StepInfo& step : allSteps())
        if (keep(step))
            names.emplace_back(step.name);
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
    return list;
}

std::string stepList()
{
    return stepNames([](const StepInfo&) { return true; }, ", ");
}

std::string previewList()
{
    return stepNames([](const StepInfo& step) { return step.preview; }, " ou ");
}

std::vector<Step> parseSteps(std::string_view text)
{
    if (text.empty())
        throw UsageError("La liste de --steps est vide (étapes : " + stepList() + ")");
    std::vector<Step> steps;
    bool built = false;
    for (const std::string_view name : split(text, ',')) {
        const StepInfo* found = findStep(name);
        if (!found)
            throw UsageError(
                "Étape inconnue " + inQuotes(name) + " dans --steps (étapes : " + stepList() + ")");
        if (found->step == Step::Build)
            built = true;
        if (found->step == Step::Save && !built)
            throw UsageError("L'étape save de --steps enregistre une construction : elle demande l'étape "
                             "build avant elle");
        steps.push_back(found->step);
    }
    return steps;
}

PreviewOutput parsePreview(std::string_view text)
{
    const std::size_t colon = text.find(':');
    const StepInfo* kind = findStep(text.substr(0, colon));
    if (colon == std::string_view::npos || colon + 1 == text.size() || !kind || !kind->preview)
        throw UsageError("--preview attend TYPE:FICHIER, TYPE étant " + previewList()
            + ", comme ti89:apercu.bmp : " + inQuotes(text));
    return PreviewOutput { kind->step, std::string(text.substr(colon + 1)) };
}

PlaneSize parseSize(const char* option, std::string_view text)
{
    std::size_t cross = text.find('x');
    if (cross == std::string_view::npos)
        cross = text.find('X');
    const std::optional<int> width
        = cross == std::string_view::npos ? std::nullopt : wholeNumber(text.substr(0, cross));
    const std::optional<int> height
        = cross == std::string_view::npos ? std::nullopt : wholeNumber(text.substr(cross + 1));
    if (!width || !height)
        throw UsageError(
            std::string(option) + " attend LARGEURxHAUTEUR en pixels, comme 256x160 : " + inQuotes(text));
    if (*width < 1 || *height < 1 || *width > MaxPictureSide || *height > MaxPictureSide)
        throw UsageError(std::string(option) + " : " + inQuotes(text) + " sort des tailles d'un plan, de 1 à "
            + std::to_string(MaxPictureSide) + " pixels de chaque côté");
    return PlaneSize { *width, *height };
}

bool hasCells(const PlaneSize& size, int tileSize)
{
    return size.width >= tileSize && size.height >= tileSize;
}

std::string sizeText(const PlaneSize& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
}

// A plane without a whole cell has empty files and nothing to decode; the
// other plane is decoded all the same, unless it has none either.
void checkSomeCells(const PlaneSize& sprite, const PlaneSize& background, int tileSize)
{
    if (hasCells(sprite, tileSize) || hasCells(background, tileSize))
        return;
    throw UsageError("Ni le plan de sprites de " + sizeText(sprite) + " ni l'arrière-plan de "
        + sizeText(background) + " n'a de case entière de " + std::to_string(tileSize)
        + " pixels : il n'y a rien à décoder");
}

} // namespace

BatchOptions parseOptions(const std::vector<std::string>& arguments)
{
    BatchOptions options;
    if (std::any_of(arguments.begin(), arguments.end(),
            [](const std::string& argument) { return argument == "--help" || argument == "-h"; })) {
        options.help = true;
        return options;
    }

    // Each option with its value, once the whole line is read, so that the
    // checks below see --decode wherever it stands.
    std::map<std::string, std::string> given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.rfind("--", 0) != 0)
            throw UsageError("Argument inattendu " + inQuotes(argument)
                + " : chaque valeur suit son option, "
                  "comme --sprites sprites.bmp");
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const OptionInfo* option = findOption(name);
        if (!option)
            throw UsageError("Option inconnue " + inQuotes(name));
        std::string value;
        if (option->takesValue) {
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            else if (i + 1 < arguments.size() && !findOption(arguments[i + 1]))
                value = arguments[++i];
            else
                throw UsageError("L'option " + name + " attend une valeur");
        } else if (equals != std::string::npos) {
            throw UsageError("L'option " + name + " ne prend pas de valeur");
        }

        if (name == "--preview") {
            options.previews.push_back(parsePreview(value));
            given.emplace(name, value);
            continue;
        }
        if (!given.emplace(name, value).second)
            throw UsageError("L'option " + name + " est donnée deux fois");
    }

    options.decode = given.count("--decode") != 0;
    options.pack = given.count("--pack") != 0;
    options.packOnly = options.pack && !options.decode && given.count("--sprites") == 0;
    // Decoding and packing alone read a saved level: they take the plane
    // sizes, not the pictures.
    const bool levelMode = options.decode || options.packOnly;
    const char* levelModeName = options.decode ? "--decode" : "--pack sans --sprites";
    for (const auto& [name, value] : given) {
        const OptionInfo& option = *findOption(name);
        if (levelMode && !option.withDecode)
            throw UsageError("L'option " + name + " ne va pas avec " + levelModeName);
        if (!levelMode && !option.withRoad)
            throw UsageError("L'option " + name + " ne sert qu'avec --decode ou --pack sans --sprites");
    }
    if (given.count("--calc-folder") && !options.pack)
        throw UsageError("L'option --calc-folder ne sert qu'avec --pack");

    const auto value = [&](const char* name) -> const std::string* {
        const auto found = given.find(name);
        return found == given.end() ? nullptr : &found->second;
    };

    options.quiet = value("--quiet") != nullptr;
    if (const std::string* text = value("--sprites"))
        options.spritePicture = *text;
    if (const std::string* text = value("--background"))
        options.backgroundPicture = *text;
    if (const std::string* text = value("--full"))
        options.fullPicture = *text;
    if (const std::string* text = value("--thresholds"))
        options.settings.thresholds = parseThresholds(*text);
    if (const std::string* text = value("--mask")) {
        if (*text == "black")
            options.settings.mask = MaskChoice::Black;
        else if (*text == "white")
            options.settings.mask = MaskChoice::White;
        else
            throw UsageError(
                "--mask attend black (« M. Noir ») ou white (« M. Blanc ») : " + inQuotes(*text));
    }
    if (const std::string* text = value("--tile-size")) {
        const std::optional<int> size = wholeNumber(*text);
        if (!size || std::find(std::begin(TileSizes), std::end(TileSizes), *size) == std::end(TileSizes))
            throw UsageError("--tile-size attend 8, 16 ou 32 : " + inQuotes(*text));
        options.tileSize = *size;
    }
    if (const std::string* text = value("--mirror")) {
        if (*text == "on")
            options.settings.mirrorMatching = true;
        else if (*text == "off")
            options.settings.mirrorMatching = false;
        else
            throw UsageError("--mirror attend on ou off : " + inQuotes(*text));
    }
    if (const std::string* text = value("--base-name")) {
        const int length = nameBoxLength(*text);
        if (length > BaseNameMaxLength)
            throw UsageError("Le nom de base " + inQuotes(*text) + " a " + std::to_string(length)
                + " caractères : " + std::to_string(BaseNameMaxLength)
                + " au plus, comme dans la case « Nom du fichier »");
        options.settings.baseName = *text;
    }
    if (const std::string* text = value("--output-folder"))
        options.outputFolder = *text;
    if (const std::string* text = value("--steps"))
        options.steps = parseSteps(*text);

    if (const std::string* text = value("--pack")) {
        for (const std::string_view target : split(*text, ',')) {
            const auto model = target == "ti89" ? std::optional(CalculatorModel::Ti89)
                : target == "ti92p"             ? std::optional(CalculatorModel::Ti92Plus)
                : target == "v200"              ? std::optional(CalculatorModel::Voyage200)
                                                : std::nullopt;
            auto& calculators = options.packTargets.calculators;
            const bool again = model
                ? std::find(calculators.begin(), calculators.end(), *model) != calculators.end()
                : target == "c" && options.packTargets.cSource;
            if ((!model && target != "c") || again)
                throw UsageError("--pack attend une liste de ti89, ti92p, v200 et c, chacun une fois : "
                    + inQuotes(*text));
            if (model)
                calculators.push_back(*model);
            else
                options.packTargets.cSource = true;
        }
    }
    if (const std::string* text = value("--calc-folder")) {
        try {
            options.packTargets.calculatorFolder = checkedCalculatorFolder(*text);
        } catch (const Error& error) {
            throw UsageError(error.what());
        }
    }
    if (options.pack && !levelMode
        && std::find(options.steps.begin(), options.steps.end(), Step::Save) == options.steps.end())
        throw UsageError(
            "--pack écrit à partir des fichiers du niveau : il demande l'étape save dans --steps");

    if (levelMode) {
        const std::string* both = value("--plane-size");
        const std::string* sprite = value("--sprite-size");
        const std::string* background = value("--background-size");
        if ((!both && !sprite) || (!both && !background))
            throw UsageError(std::string(levelModeName)
                + " demande la taille des plans en pixels : --plane-size LARGEURxHAUTEUR, ou "
                  "--sprite-size et --background-size");
        options.spriteSize = sprite ? parseSize("--sprite-size", *sprite) : parseSize("--plane-size", *both);
        options.backgroundSize
            = background ? parseSize("--background-size", *background) : parseSize("--plane-size", *both);
        checkSomeCells(options.spriteSize, options.backgroundSize, options.tileSize);
        if (const std::string* text = value("--decode-format")) {
            if (*text != "bmp" && *text != "png")
                throw UsageError("--decode-format attend bmp ou png : " + inQuotes(*text));
            options.decodedExtension = *text;
        }
    } else if (options.spritePicture.empty()) {
        throw UsageError("Il manque le plan de sprites : donnez --sprites FICHIER");
    }
    return options;
}

std::string helpText()
{
    const Settings defaults;
    const std::string side = std::to_string(BlankPlaneSide);
    const std::string blankPlane = "le plan blanc de " + side + " x " + side + " pixels";
    const std::string thresholds = std::to_string(defaults.thresholds.T1) + ","
        + std::to_string(defaults.thresholds.T2) + "," + std::to_string(defaults.thresholds.T3);
    std::string tileSizes;
    for (const int size : TileSizes) {
        if (!tileSizes.empty())
            tileSizes += '|';
        tileSizes += std::to_string(size);
    }
    std::string defaultSteps;
    for (const Step step : DefaultSteps) {
        if (!defaultSteps.empty())
            defaultSteps += ',';
        defaultSteps += stepInfo(step).name;
    }

    // One option a line: its name and value padded to a column, then what
    // it does, continued lines indented to that column.
    std::string text;
    const auto option = [&](const std::string& usage, const std::string& what) {
        std::string line = "  " + usage;
        line.resize(std::max<std::size_t>(line.size() + 1, 27), ' ');
        text += line + what + "\n";
    };
    const auto more = [&](const std::string& what) { text += std::string(27, ' ') + what + "\n"; };

    text += "quilbrix-batch : la route d'un niveau de Quilbrix, sans fenêtre, pour les Makefiles.\n\n"
            "Usage :\n"
            "  quilbrix-batch --sprites FICHIER [options]\n"
            "  quilbrix-batch --decode --plane-size LxH [options]\n\n"
            "Plans (fichiers BMP ou PNG) :\n";
    option("--sprites FICHIER", "plan de sprites (obligatoire)");
    option("--background FICHIER", "arrière-plan (par défaut : " + blankPlane + ")");
    option("--full FICHIER", "plan complet (par défaut : " + blankPlane + ")");

    text += "\nRéglages :\n";
    option("--thresholds T1,T2,T3",
        "seuils des gris, de " + std::to_string(ThresholdMin) + " à " + std::to_string(ThresholdMax)
            + " (par défaut : " + thresholds + ")");
    option("--mask black|white",
        std::string("couleur du masque, « M. Noir » ou « M. Blanc » (par défaut : ")
            + (defaults.mask == MaskChoice::Black ? "black" : "white") + ")");
    option("--tile-size " + tileSizes,
        "côté des tuiles en pixels (par défaut : " + std::to_string(DefaultTileSize) + ")");
    option("--mirror on|off", "tuiles en miroir mises en commun, « Activer le flipping »");
    more(std::string("(par défaut : ") + (defaults.mirrorMatching ? "on" : "off") + ")");
    option("--base-name NOM",
        "nom de base des fichiers, pris tel quel, " + std::to_string(BaseNameMaxLength)
            + " caractères au plus,");
    more("vide permis (par défaut : " + defaults.baseName + ")");
    option("--output-folder DOSSIER", "dossier des fichiers du niveau (par défaut : le dossier courant)");

    text += "\nÉtapes :\n";
    option("--steps LISTE", "étapes à lancer, dans l'ordre donné, séparées par des virgules");
    more("(par défaut : " + defaultSteps + ") :");
    // The previews share one line, as they share one group of buttons.
    const auto stepLine = [&](const std::string& names, const std::string& what) {
        std::string line = "      " + names;
        line.resize(std::max<std::size_t>(line.size() + 1, 27), ' ');
        text += line + what + "\n";
    };
    bool previewsListed = false;
    for (const StepInfo& step : allSteps()) {
        if (step.preview) {
            if (!previewsListed) {
                std::vector<std::string> buttons;
                for (const StepInfo& other : allSteps())
                    if (other.preview)
                        buttons.push_back(std::string("« ") + other.button + " »");
                std::string shown;
                for (std::size_t i = 0; i < buttons.size(); ++i)
                    shown += (i == 0 ? "" : i + 1 == buttons.size() ? " ou " : ", ") + buttons[i];
                stepLine(stepNames([](const StepInfo& s) { return s.preview; }, ", "),
                    "aperçu " + shown + " peint dans le plan complet");
                previewsListed = true;
            }
            continue;
        }
        if (step.step == Step::Save) {
            stepLine(step.name,
                std::string("« ") + step.button + " » de NOM1.lvl, NOM2.lvl, NOM1.bin et NOM2.bin ;");
            more("demande un build plus tôt dans la liste");
        } else {
            stepLine(step.name, std::string("« ") + step.button + " »");
        }
    }
    option(
        "--preview TYPE:FICHIER", "après les étapes, lance l'aperçu TYPE (" + previewList() + ") et écrit");
    more("le plan complet dans FICHIER, en PNG s'il finit par .png, en BMP 24 bits");
    more("sinon ; peut être répétée,");
    more("les aperçus suivent l'ordre donné (par défaut : aucun) ; refusée avant toute");
    more("écriture si FICHIER est un plan lu, un fichier de save ou de --pack, celui");
    more("d'un autre aperçu, ou s'il existe sans être un fichier ordinaire");

    text += "\nDécodage :\n";
    option("--decode", "relit NOM1.lvl et NOM1.bin, NOM2.lvl et NOM2.bin dans le dossier");
    more("de --output-folder et y écrit chaque plan tel que la calculatrice le");
    more("dessinera, en quatre gris, miroirs appliqués : NOM1.decoded.bmp");
    more("(sprites) et NOM2.decoded.bmp (arrière-plan), en BMP 24 bits ;");
    more("va avec --tile-size, --base-name, --output-folder, --decode-format et --quiet");
    option("--plane-size LxH", "taille des deux plans en pixels (requise, sauf si les deux");
    more("options suivantes sont données)");
    option("--sprite-size LxH", "taille du plan de sprites (par défaut : celle de --plane-size)");
    option("--background-size LxH", "taille de l'arrière-plan (par défaut : celle de --plane-size)");
    option("--decode-format bmp|png", "format des plans décodés, NOM1.decoded.png et NOM2.decoded.png");
    more("en png (par défaut : bmp)");

    text += "\nCalculatrice :\n";
    option("--pack LISTE", "écrit aussi, à partir des fichiers du niveau, pour chaque élément de la liste :");
    more("ti89, ti92p, v200 : un fichier groupe (NOM.89g, NOM.9xg, NOM.v2g) des quatre");
    more("fichiers en variables de calculatrice ; c : l'en-tête C NOM.h pour TIGCC ;");
    more("après l'étape save, ou seul (sans --sprites) depuis le niveau enregistré dans");
    more("--output-folder, avec les tailles de --plane-size comme --decode");
    option("--calc-folder NOM", "dossier des variables sur la calculatrice (par défaut : main)");

    text += "\nSortie :\n";
    option("--quiet", "ni résumé sur la sortie standard ni progression");
    option("--help", "cette aide");
    text += "\nLes fichiers sont écrits entiers ou pas du tout. Les erreurs vont sur la sortie d'erreur.\n"
            "Statut de sortie : 0 réussite, 1 entrée refusée ou écriture échouée, 2 mauvais usage.\n";
    return text;
}

} // namespace quilbrix

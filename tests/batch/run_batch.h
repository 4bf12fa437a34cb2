#pragma once

// Runs the quilbrix-batch program itself, as a Makefile would, with its
// standard output and standard error caught in files (so neither is a
// terminal).

#include "base/paths.h"
#include "export/level_files.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace quilbrix::testing {

struct BatchRun {
    int status = -1; // the exit status, -1 when the program did not exit normally
    std::string out; // standard output
    std::string err; // standard error
};

inline std::string textOf(const std::filesystem::path& file)
{
    const Bytes bytes = readBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// Quotes one argument for the shell that std::system runs.
inline std::string shellQuoted(const std::string& text)
{
#ifdef _WIN32
    return "\"" + text + "\"";
#else
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

// Runs quilbrix-batch with `arguments` in `folder`, which becomes its
// current folder; its two outputs are kept in `folder` under names that no
// test uses for a level.
inline BatchRun runBatch(const std::vector<std::string>& arguments, const std::filesystem::path& folder)
{
    const std::filesystem::path out = folder / "batch-stdout.txt";
    const std::filesystem::path err = folder / "batch-stderr.txt";
#ifdef _WIN32
    // cmd changes drive only when told to.
    std::string command = "cd /d ";
#else
    std::string command = "cd ";
#endif
    command.append(shellQuoted(utf8Text(folder))).append(" && ").append(shellQuoted(QUILBRIX_BATCH));
    for (const std::string& argument : arguments)
        command.append(" ").append(shellQuoted(argument));
    command.append(" > ")
        .append(shellQuoted(utf8Text(out)))
        .append(" 2> ")
        .append(shellQuoted(utf8Text(err)));
#ifdef _WIN32
    // The whole line in quotes for cmd /c, and in UTF-16: a narrow line
    // would be read in the ANSI code page.
    command = "\"" + command + "\"";
    const int raw = _wsystem(pathFromUtf8(command).wstring().c_str());
#else
    const int raw = std::system(command.c_str());
#endif
    BatchRun run;
#ifdef _WIN32
    run.status = raw;
#else
    run.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
#endif
    run.out = textOf(out);
    run.err = textOf(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

// The arguments that give the program the sample level's three pictures.
inline std::vector<std::string> sampleLevel()
{
    const std::string samples = QUILBRIX_SAMPLES;
    return { "--sprites", samples + "/sprites.bmp", "--background", samples + "/background.bmp", "--full",
        samples + "/full.bmp" };
}

// Two lists of arguments, one after the other.
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace quilbrix::testing

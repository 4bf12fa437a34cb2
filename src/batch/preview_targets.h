#pragma once

#include "batch/options.h"

namespace quilbrix {

// The --preview targets of a road, checked before it starts against the
// files it reads and writes, so that a refused run leaves every file as it
// was. Throws Error, whose message names the target, the preview and what
// the file already is to the run, for a target that is:
//  - one of the input pictures (--sprites, --background, --full);
//  - one of the files the save writes (the level's four files in the output
//    folder), or --pack (the group files, the C header);
//  - the target of an earlier --preview;
//  - in a folder that is missing or no folder;
//  - an existing entry that is no regular file (a folder, a device, a
//    symbolic link).
// Two paths are one file when std::filesystem::equivalent says so, where
// both exist, and otherwise when they are the same path once made absolute
// and normalised, links among the existing folders followed.
//
// The save's and --pack's own files need no such check against the
// pictures: the picture readers take only .bmp and .png names, and the
// save's checks of its folder and targets are the save's, made before it
// writes anything. Level files whose names would leave the output folder
// are not compared, since the save refuses them.
// The files --pack writes after the save are checked too: one that exists
// and is no regular file is refused ("Impossible de créer le fichier « X »
// : un dossier porte ce nom ; aucun fichier n'a été modifié"), before the
// level's files are written rather than after.
// Expects the options of a road: neither help, --decode nor --pack alone.
void checkPreviewTargets(const BatchOptions& options);

} // namespace quilbrix

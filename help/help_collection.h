// SPDX-License-Identifier: MIT
// Where the help collections are, and the per-user help engine file that registers them.
#pragma once

#include <QString>

class QHelpEngine;

namespace help_collection {

// The namespaces of the two collections built from docs/.
inline constexpr const char* kReferenceNamespace = "org.grovane.reference";
inline constexpr const char* kTutorialNamespace = "org.grovane.tutorial";

// The absolute path of a collection shipped with the programs ("grovane.qch",
// "tutorial.qch"), or empty when it is nowhere. Looked for in $GROVANE_HELP_DIR, then
// beside the program in the build tree (../help), then in the installed shared data folder
// (platform::SharedDataFolder(): ../share/grovane/help).
QString ShippedCollection(const QString& fileName);

// The help engine's own file: $XDG_CACHE_HOME/grovane/help/<program>.qhc (~/.cache when
// XDG_CACHE_HOME is unset or relative). Each program keeps its own, so the environment
// and a running script never write the same file. Empty when there is no cache folder
// at all (neither XDG_CACHE_HOME nor HOME is an absolute path).
QString EngineFile();

// Whether the help engine can keep its file at engineFile: its folder exists (it is
// created when missing) and takes new files, and the file, when there, can be written.
bool CanKeep(const QString& engineFile);

// Registers qchPath (made absolute) in engine unless it is registered already from that
// path; a namespace registered from another path is registered anew from this one. The
// namespace of the collection, or empty when the file is not a help collection.
QString Register(QHelpEngine& engine, const QString& qchPath);

}  // namespace help_collection

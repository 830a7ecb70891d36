// SPDX-License-Identifier: MIT
// The path guard: one place where a host can confine every file operation to a folder.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Confines every file operation of the platform layer (reading, writing, listing,
// copying, moving, deleting, changing folders, reading executables, pictures and
// sounds) to the folder root and what lies below it: afterwards a path outside it is
// refused as a missing or unwritable file is. Relative paths count from the current
// directory, ".." is resolved, and symbolic links are followed as far as the path
// exists, so neither leads out of the folder. An empty root lifts the confinement (the
// normal state of every program; the fuzz host sets one).
void ConfinePathsTo(const std::string& root);

// Whether the platform may use path: always true while nothing is confined. A path
// holding a NUL character is never permitted, since the system would cut it there.
bool PathPermitted(std::string_view path);

// Whether a folder confines the paths: then a name that the system would look up in
// folders of its own (a library name without "/", which dlopen searches for) is refused
// too.
bool PathsConfined();

}  // namespace platform

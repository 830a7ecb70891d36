// SPDX-License-Identifier: MIT
// The selection letters of @FILE and LIST FILELIST, and the item text of one found file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/file_system.h"

// What a selection text asks for. Letters are upper-cased; R H S D A add attribute bits
// to the mask, "*" makes the mask exactly the folder bit (dropping the letters before
// it) and makes listings descend into folders, F Z T choose the fields; other letters
// are ignored. Without Z and T the full name is the only field.
struct FileSelection {
    uint32_t mask = 0;
    bool descend = false;
    bool name = false;
    bool size = false;
    bool time = false;
};

FileSelection ReadFileSelection(TextView letters);

// Whether a search with this mask finds a file: normal, read-only and archive files
// always; hidden files, system files and folders only when the mask holds their bit.
bool TakesPart(uint32_t attributes, uint32_t mask);

// Whether the listing must read each file's status (read-only bit, size, time).
bool NeedsDetails(const FileSelection& selection);

// Appends the item text of a found file to out: the chosen fields in the order name
// (folder + file name), size, time, joined by separator. False, and nothing appended,
// when the mask is not 0 and the file has none of its bits.
bool AppendFileItem(Text& out, const FileSelection& selection, TextView folder,
                    const platform::FileInfo& file, char32_t separator);

// A pattern split for the file system: the folder as the script wrote it (kept in
// results as written), the folder as the file system path, and the name pattern.
struct FilePattern {
    Text shownFolder;
    std::string folder;
    std::string name;
};

// Splits at the last "/" or "\". A leading drive prefix ("C:") names no folder on Linux:
// the whole text is then a name in the current folder.
FilePattern SplitFilePattern(TextView pattern);

// The path the file system sees for script text: UTF-8, every "\" turned into "/".
std::string FileSystemPathOf(TextView path);

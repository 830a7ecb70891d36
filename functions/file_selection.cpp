// SPDX-License-Identifier: MIT
// Selection letters, the search rule and item texts shared by @FILE and LIST FILELIST.
#include "functions/file_selection.h"

#include "engine/script_engine.h"
#include "platform/paths.h"

using platform::kAttributeArchive;
using platform::kAttributeFolder;
using platform::kAttributeHidden;
using platform::kAttributeReadOnly;
using platform::kAttributeSystem;

// Letters are applied from left to right, so their order matters around "*": "H*" leaves just the
// folder bit, while "*H" leaves folder and hidden. Field letters are kept on either side of it.
FileSelection ReadFileSelection(TextView letters) {
    FileSelection selection;
    for (char32_t c : letters) {
        switch (UpperAscii(c)) {
            case U'R':
                selection.mask |= kAttributeReadOnly;
                break;
            case U'H':
                selection.mask |= kAttributeHidden;
                break;
            case U'S':
                selection.mask |= kAttributeSystem;
                break;
            case U'D':
                selection.mask |= kAttributeFolder;
                break;
            case U'A':
                selection.mask |= kAttributeArchive;
                break;
            case U'*':
                selection.mask = kAttributeFolder;
                selection.descend = true;
                break;
            case U'F':
                selection.name = true;
                break;
            case U'Z':
                selection.size = true;
                break;
            case U'T':
                selection.time = true;
                break;
            default:
                break;
        }
    }
    // This must follow the loop, when all field letters are known: "R" gives the name, "Z" the
    // size alone, "FZ" both.
    if (!selection.size && !selection.time) selection.name = true;
    return selection;
}

bool TakesPart(uint32_t attributes, uint32_t mask) {
    // Asking for one kind does not admit the others: with just the folder bit in the mask, a
    // hidden folder is still excluded.
    const uint32_t excluded = (kAttributeHidden | kAttributeSystem | kAttributeFolder) & ~mask;
    return (attributes & excluded) == 0;
}

// A new field or mask test that relies on the file's status must be added here too, or the search
// is not told to read it.
bool NeedsDetails(const FileSelection& selection) {
    return selection.size || selection.time || (selection.mask & kAttributeReadOnly) != 0;
}

bool AppendFileItem(Text& out, const FileSelection& selection, TextView folder,
                    const platform::FileInfo& file, char32_t separator) {
    // One shared bit is enough: a mask of read-only and hidden accepts a file that is merely
    // hidden. Testing before the first append keeps out untouched on false.
    if (selection.mask != 0 && (file.attributes & selection.mask) == 0) return false;
    bool first = true;
    // Called before each chosen field. It tracks the item's own first field instead of testing out
    // for emptiness, since out may already hold earlier text.
    auto field = [&]() {
        if (!first) out.push_back(separator);
        first = false;
    };
    if (selection.name) {
        field();
        out += folder;
        out += FromUtf8(file.name);
    }
    if (selection.size) {
        field();
        AppendInteger(out, int64_t(file.size));
    }
    if (selection.time) {
        field();
        const uint32_t packed = platform::PackFileTime(platform::LocalCalendarTime(file.modified));
        // The packed value is shown as a signed 32-bit number, so values from 2147483648 up come
        // out negative.
        AppendInteger(out, int64_t(int32_t(packed)));
    }
    return true;
}

FilePattern SplitFilePattern(TextView pattern) {
    FilePattern parts;
    const TextView folder = DirectoryPart(pattern);
    // For "C:*.txt" both folder members stay empty, and the substr below then starts at 0 and
    // keeps the whole text as the name.
    const bool driveOnly = !folder.empty() && folder.back() == U':';
    if (!driveOnly) {
        parts.shownFolder = folder;
        parts.folder = FileSystemPathOf(folder);
    }
    // The cut uses the folder's length as written: "docs\*.txt" gives shownFolder "docs\", folder
    // "docs/" and name "*.txt".
    parts.name = FileSystemPathOf(pattern.substr(parts.shownFolder.size()));
    return parts;
}

std::string FileSystemPathOf(TextView path) {
    return platform::FileSystemPath(ToUtf8(path));
}

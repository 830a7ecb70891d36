// SPDX-License-Identifier: MIT
// VERINFO: the type of an executable and the strings of its version resource.
#include <array>

#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "platform/executable_version.h"
#include "platform/paths.h"

namespace {

// Answers VERINFO by reading an executable's version data once and then appending fields for the
// letters of the second argument. T yields a two-character type code, and the letters in the table
// are looked up as named version strings. AttachVersionFunction makes the handler reachable
// through the evaluator.
struct VersionLetter {
    char32_t letter;
    std::string_view name;  // the version string the letter stands for
};

constexpr std::array<VersionLetter, 7> kVersionLetters = {{
    {U'C', "CompanyName"},
    {U'N', "OriginalFilename"},
    {U'V', "FileVersion"},
    {U'P', "ProductName"},
    {U'D', "FileDescription"},
    {U'X', "ProductVersion"},
    {U'Y', "LegalCopyright"},
}};

// CannotOpen breaks out of the switch to share the final return, which also covers a value that
// matches no case.
std::u32string_view TypeLetters(platform::ExecutableType type) {
    switch (type) {
        case platform::ExecutableType::Pe:
            return U"PE";
        case platform::ExecutableType::Ne:
            return U"NE";
        case platform::ExecutableType::Other:
            return U"!!";
        case platform::ExecutableType::Unreadable:
            return U"??";
        case platform::ExecutableType::CannotOpen:
            break;
    }
    return U"**";
}

void VerInfo(FunctionCall& call) {
    const Text file = call.NextArgument();
    if (file.empty()) {
        call.Fail(ScriptError::MissingArgument);
        return;
    }
    const platform::ExecutableVersion version =
        platform::ReadExecutableVersion(platform::FileSystemPath(ToUtf8(file)));
    // The default list is T, so a call with only a file name returns just the type. Upper-casing
    // makes "tv" append the type and then FileVersion; a letter that is neither T nor in the table
    // appends nothing.
    for (char32_t letter : UpperAsciiCopy(call.NextArgumentOr(U"T"))) {
        if (letter == U'T') {
            call.AppendField(TypeLetters(version.type));
            continue;
        }
        for (const VersionLetter& entry : kVersionLetters)
            if (entry.letter == letter) call.AppendField(FromUtf8(version.String(entry.name)));
    }
}

}  // namespace

void AttachVersionFunction(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::VerInfo, VerInfo);
}

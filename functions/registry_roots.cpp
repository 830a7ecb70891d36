// SPDX-License-Identifier: MIT
// Root keywords of the registry commands and functions, and the script area DEFAULT.
#include "functions/registry_roots.h"

#include "base/packed_keyword_table.h"

namespace {

using platform::RegistryRoot;

// Turns a script's root word and key text into a hive and a UTF-8 path. ResolveRegistryKey handles
// DEFAULT itself and leaves other words to FindRegistryRoot, which looks them up in this table.
constexpr auto kRegistryRoots =
    KeywordTable<RegistryRoot>(kRegistryRootKeywords, {{"ROOT", RegistryRoot::Root},
                                                       {"CURUSER", RegistryRoot::CurUser},
                                                       {"USERS", RegistryRoot::Users},
                                                       {"LOCAL", RegistryRoot::Local},
                                                       {"STATS", RegistryRoot::Stats}});

}  // namespace

std::optional<RegistryRoot> FindRegistryRoot(TextView keyword) {
    // Has no value until Find succeeds, so it must not be read on the failing path.
    RegistryRoot root;
    if (!kRegistryRoots.Find(UpperAsciiCopy(keyword), root)) return std::nullopt;
    return root;
}

std::optional<RegistryKey> ResolveRegistryKey(TextView root, TextView key,
                                              DefaultRoot defaultRoot) {
    // DEFAULT must be written in full; "DEF" goes on to the table and finds nothing.
    if (defaultRoot == DefaultRoot::Accepted && EqualsIgnoringAsciiCase(root, U"DEFAULT")) {
        // The area key ends in a backslash, so key follows without a separator.
        Text path(kScriptAreaKey);
        path += key;
        return RegistryKey{RegistryRoot::CurUser, ToUtf8(path)};
    }
    std::optional<RegistryRoot> found = FindRegistryRoot(root);
    if (!found) return std::nullopt;
    return RegistryKey{*found, ToUtf8(key)};
}

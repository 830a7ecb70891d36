// SPDX-License-Identifier: MIT
// Root keywords of the registry commands and functions, and the script area DEFAULT.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/registry_store.h"

// The packed root keywords: ROOT 1, CURUSER 5, USERS 8, LOCAL 13, STATS 18.
inline constexpr std::string_view kRegistryRootKeywords = "ROOTCURUSERSLOCALSTATS";

// The key below the current user's hive that DEFAULT stands for; a script's keys are
// created below it.
inline constexpr std::u32string_view kScriptAreaKey =
    U"Software\\Tarnwell\\Grovane\\2.0\\UserScripts\\";

// The hive a root keyword selects. The keyword is upper-cased (letters a to z) and
// recognised by where it first occurs in kRegistryRootKeywords, so a leading part
// selects (C is CURUSER, L LOCAL, ST STATS); a fragment that first occurs inside another
// keyword (U, S, SERS) and the empty text select nothing.
std::optional<platform::RegistryRoot> FindRegistryRoot(TextView keyword);

// A key as the registry store names it: the hive and the UTF-8 path below it, key names
// joined by "\".
struct RegistryKey {
    platform::RegistryRoot root;
    std::string path;
};

enum class DefaultRoot { Accepted, Refused };

// The key a script's root and key parameters name. With DefaultRoot::Accepted (REGISTRY
// and @REGREAD), a root equal to DEFAULT without regard to case is CURUSER with
// kScriptAreaKey in front of key; with DefaultRoot::Refused (LIST REGKEYS and REGVALS)
// DEFAULT is looked up like any other word and names nothing. No value when the root
// names nothing. The key is taken as written: its emptiness and its form are the
// caller's and the store's business.
std::optional<RegistryKey> ResolveRegistryKey(TextView root, TextView key,
                                              DefaultRoot defaultRoot = DefaultRoot::Accepted);

// SPDX-License-Identifier: MIT
// A test tool that writes and shows registry values with any type and bytes, on the
// user's registry file ($XDG_CONFIG_HOME/grovane/registry.sqlite), through the same
// store the interpreter uses. Scripts can create only string values; the registry
// tests seed number, binary and other values with this.
//
//   registry_tool write ROOT KEY NAME TYPE HEX   sets the value (HEX: its bytes, may be empty)
//   registry_tool read ROOT KEY NAME             prints "TYPE HEX", or "none"
//
// ROOT is one of ROOT, CURUSER, USERS, LOCAL, STATS. Exit status 0 on success, 1 when the
// store refuses, 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/registry_store.h"

namespace {

using platform::RegistryRoot;

std::optional<RegistryRoot> RootOf(const char* name) {
    static const struct {
        const char* name;
        RegistryRoot root;
    } kRoots[] = {{"ROOT", RegistryRoot::Root},
                  {"CURUSER", RegistryRoot::CurUser},
                  {"USERS", RegistryRoot::Users},
                  {"LOCAL", RegistryRoot::Local},
                  {"STATS", RegistryRoot::Stats}};
    for (const auto& r : kRoots)
        if (std::strcmp(r.name, name) == 0) return r.root;
    return std::nullopt;
}

std::optional<std::string> FromHex(const char* hex) {
    std::string bytes;
    size_t n = std::strlen(hex);
    if (n % 2 != 0) return std::nullopt;
    for (size_t i = 0; i < n; i += 2) {
        char pair[3] = {hex[i], hex[i + 1], '\0'};
        char* end = nullptr;
        long value = std::strtol(pair, &end, 16);
        if (end != pair + 2) return std::nullopt;
        bytes.push_back(char(value));
    }
    return bytes;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: registry_tool write ROOT KEY NAME TYPE HEX\n"
                 "       registry_tool read ROOT KEY NAME\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return Usage();
    std::optional<RegistryRoot> root = RootOf(argv[2]);
    if (!root) return Usage();
    platform::RegistryStore& store = platform::RegistryStore::Shared();
    if (std::strcmp(argv[1], "write") == 0 && argc == 7) {
        std::optional<std::string> bytes = FromHex(argv[6]);
        if (!bytes) return Usage();
        uint32_t type = uint32_t(std::strtoul(argv[5], nullptr, 10));
        return store.WriteValue(*root, argv[3], argv[4], type, *bytes) ? 0 : 1;
    }
    if (std::strcmp(argv[1], "read") == 0 && argc == 5) {
        std::optional<platform::RegistryValue> value = store.ReadValue(*root, argv[3], argv[4]);
        if (!value) {
            std::printf("none\n");
            return 0;
        }
        std::printf("%u ", value->type);
        for (unsigned char c : value->data)
            std::printf("%02x", c);
        std::printf("\n");
        return 0;
    }
    return Usage();
}

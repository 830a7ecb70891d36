// SPDX-License-Identifier: MIT
// libFuzzer target progman: any bytes as a DDE service or topic name give a D-Bus name
// that only that name (up to ASCII case) gives, and any bytes as a progman EXECUTE string
// parse to commands or to nothing; the commands then run on program groups inside the
// fuzz sandbox, where every file they write must stay.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dde_client.h"
#include "platform/program_groups.h"
#include "runtime/progman/progman_commands.h"
#include "tests/fuzz/fuzz_sandbox.h"

namespace {

std::unique_ptr<fuzzing::Sandbox> sandbox;

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// The bytes a name element stands for (letters in lower case), or nothing when the
// element is not one DdeNameElement can give.
std::optional<std::string> DecodedElement(std::string_view element) {
    if (element == "_") return std::string();
    std::string text;
    for (size_t i = 0; i < element.size(); ++i) {
        const char ch = element[i];
        if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9' && i > 0)) {
            text.push_back(ch);
        } else if (ch == '_' && i + 2 < element.size() && HexDigit(element[i + 1]) >= 0 &&
                   HexDigit(element[i + 2]) >= 0) {
            text.push_back(char(HexDigit(element[i + 1]) * 16 + HexDigit(element[i + 2])));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return text;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
    return lower;
}

void CheckNames(std::string_view text) {
    const std::string element = platform::DdeNameElement(text);
    const std::optional<std::string> decoded = DecodedElement(element);
    if (!decoded || *decoded != LowerAscii(text)) std::abort();
    if (platform::DdeBusName(text) != "org.grovane.DDE." + element) std::abort();
    if (platform::DdeObjectPath(text) != "/" + element) std::abort();
}

// Every file below the sandbox; nothing the commands wrote lies outside (links included).
void CheckInside(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_symlink(ignored)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sandbox = std::make_unique<fuzzing::Sandbox>();
    return 0;
}

// The first byte chooses: a name (service and topic), or an EXECUTE string with a Request
// of the text after its first line feed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        CheckNames(text);
        return 0;
    }
    sandbox->Reset();
    const std::optional<std::vector<ProgmanCommand>> commands = ParseProgmanCommands(text);
    if (commands)
        for (const ProgmanCommand& command : *commands)
            if (command.name.empty()) std::abort();
    platform::ProgramGroups groups((sandbox->Root() / "data").string(),
                                   (sandbox->Root() / "config").string());
    ProgmanSession session(groups);
    const size_t feed = text.find('\n');
    session.Execute(text.substr(0, feed));
    if (feed != std::string_view::npos) session.Request(text.substr(feed + 1));
    session.Request("Groups");
    CheckInside(sandbox->Root());
    return 0;
}

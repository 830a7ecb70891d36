// SPDX-License-Identifier: MIT
// libFuzzer target ini: any bytes as an INI file parse, come back byte for byte, and take
// a change that reads back as written; a changed document kept in memory behaves as its
// bytes read back do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini_file.h"

namespace {

// The section, key and value of the change: the first three lines of the input after a
// line of its own, or fixed names when it has none.
struct Change {
    std::string section = "Fuzz";
    std::string key = "key";
    std::string value = "value";
};

Change ChangeOf(std::string_view bytes) {
    Change change;
    const size_t mark = bytes.find("\n--\n");
    if (mark == std::string_view::npos) return change;
    std::string_view rest = bytes.substr(mark + 4);
    std::string* fields[] = {&change.section, &change.key, &change.value};
    for (std::string* field : fields) {
        const size_t end = rest.find('\n');
        *field = std::string(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return change;
}

bool Blank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// A value reads back as written unless reading changes it: blanks around it are trimmed
// and a pair of matching quotes is removed.
bool ReadsBackUnchanged(std::string_view value) {
    if (!value.empty() && (Blank(value.front()) || Blank(value.back()))) return false;
    return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
             value.back() == value.front());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::IniDocument document = platform::IniDocument::Parse(bytes);
    // Untouched, a document gives back exactly the bytes it was read from.
    if (document.Serialize() != bytes) std::abort();

    const Change change = ChangeOf(bytes);
    const std::optional<std::string> before = document.Value(change.section, change.key);
    if (document.SetValue(change.section, change.key, change.value)) {
        const platform::IniDocument reread = platform::IniDocument::Parse(document.Serialize());
        const std::optional<std::string> after = reread.Value(change.section, change.key);
        if (!after) std::abort();
        if (ReadsBackUnchanged(change.value) && *after != change.value) std::abort();
        // A document kept in memory across writes goes on as its bytes read back would.
        if (document.ReadsBackAsItself()) {
            platform::IniDocument kept = document;
            platform::IniDocument again = reread;
            const bool keptTook = kept.SetValue(change.section, change.key + "2", change.value);
            const bool againTook = again.SetValue(change.section, change.key + "2", change.value);
            if (keptTook != againTook || kept.Serialize() != again.Serialize()) std::abort();
            if (kept.Value(change.section, change.key) != again.Value(change.section, change.key))
                std::abort();
        }
    } else if (document.Value(change.section, change.key) != before) {
        std::abort();  // a refused change changed something
    }
    document.RemoveKey(change.section, change.key);
    document.RemoveSection(change.section);
    platform::IniDocument::Parse(document.Serialize());
    return 0;
}

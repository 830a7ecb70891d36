// SPDX-License-Identifier: MIT
// First-occurrence search in packed keyword strings.
#include "base/packed_keyword_table.h"

int PackedPosition(std::string_view packed, TextView word) {
    if (word.empty() || word.size() > packed.size()) return 0;
    // Packed strings are ASCII: a word holding anything else is in none of them, and an
    // ASCII word can be searched as bytes.
    char narrow[128];
    if (word.size() > sizeof narrow) {
        for (size_t start = 0; start + word.size() <= packed.size(); ++start) {
            size_t k = 0;
            while (k < word.size() &&
                   char32_t(static_cast<unsigned char>(packed[start + k])) == word[k])
                ++k;
            if (k == word.size()) return int(start) + 1;
        }
        return 0;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] > 0x7F) return 0;
        narrow[i] = char(word[i]);
    }
    const size_t at = packed.find(std::string_view(narrow, word.size()));
    return at == std::string_view::npos ? 0 : int(at) + 1;
}

// First-occurrence search in packed keyword strings.
#include "engine/packed_keyword_table.h"

// Tries the starts from left to right, so the leftmost match wins; the size test up front keeps
// the unsigned subtraction for last from wrapping.
int PackedPosition(std::string_view packed, TextView word) {
    if (word.empty() || word.size() > packed.size()) return 0;
    const size_t last = packed.size() - word.size();
    for (size_t start = 0; start <= last; ++start) {
        size_t k = 0;
        while (k < word.size() && char32_t(static_cast<unsigned char>(packed[start + k])) == word[k])
            ++k;
        if (k == word.size()) return int(start) + 1;
    }
    return 0;
}

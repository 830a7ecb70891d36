// Keyword tables of the dialog runtime whose positions are computed from their packed text.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/packed_keyword_table.h"

// One keyword of a table: its full name and what it stands for.
template <typename Id>
struct NamedKeyword {
    std::string_view word;
    Id id;
};

// The table whose entries sit where each keyword's name first occurs in packed, so that
// the positions are never written by hand. A keyword that does not occur in packed stops
// the compilation (the throw cannot be evaluated in a constant expression).
template <typename Id, size_t N>
constexpr PackedKeywordTable<Id, N> KeywordTableOf(std::string_view packed,
                                                   const NamedKeyword<Id> (&words)[N]) {
    PackedKeywordTable<Id, N> table{packed, {}};
    for (size_t i = 0; i < N; ++i) {
        const size_t at = packed.find(words[i].word);
        if (words[i].word.empty() || at == std::string_view::npos)
            throw "a keyword is missing from its packed text";
        table.entries[i] = {int(at) + 1, words[i].id};
    }
    return table;
}

// The full name of the keyword that stands for id; empty when none does.
template <typename Id, size_t N>
constexpr std::string_view KeywordName(const NamedKeyword<Id> (&words)[N], Id id) {
    for (const NamedKeyword<Id>& keyword : words)
        if (keyword.id == id) return keyword.word;
    return {};
}

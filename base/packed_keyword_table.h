// SPDX-License-Identifier: MIT
// Keyword sets written as one packed text, recognised by where a word first occurs.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "base/text.h"

// 1-based position of the first occurrence of word (already upper-cased) in the ASCII
// text packed; 0 when absent or when word is empty.
int PackedPosition(std::string_view packed, TextView word);

// A packed keyword string next to the map from each keyword's start position to what the
// keyword stands for. Overlaps are allowed ("ELSEND" holds ELSE and END). A word selects
// a keyword when its first occurrence starts exactly at that keyword's position, so a
// leading part of a keyword selects it and a fragment that starts elsewhere selects
// nothing.
template <typename Id, size_t N>
struct PackedKeywordTable {
    struct Entry {
        int position;
        Id id;
        // The keyword itself, for tables made by KeywordTable (empty in tables written
        // with their positions).
        std::string_view word;
    };
    std::string_view packed;
    std::array<Entry, N> entries;

    // The keyword whose position equals where word first occurs; false when none does.
    bool Find(TextView word, Id& id) const { return FindAt(PackedPosition(packed, word), id); }

    bool FindAt(int position, Id& id) const {
        if (position <= 0) return false;
        for (const Entry& e : entries) {
            if (e.position == position) {
                id = e.id;
                return true;
            }
        }
        return false;
    }
};

// One keyword of a table and what it stands for.
template <typename Id>
struct Keyword {
    std::string_view word;
    Id id;
};

// The table of the keywords in their packed text, each known by the position of its
// first occurrence, computed when the program is compiled: a keyword that is not in the
// text fails to compile instead of silently selecting nothing.
//
//     constexpr auto kClipboardSubcommands = KeywordTable<ClipboardSubcommand>(
//         "CLEARAPPENDSET", {{"CLEAR", Clear}, {"APPEND", Append}, {"SET", Set}});
template <typename Id, size_t N>
consteval PackedKeywordTable<Id, N> KeywordTable(std::string_view packed,
                                                 const Keyword<Id> (&keywords)[N]) {
    PackedKeywordTable<Id, N> table{packed, {}};
    for (size_t i = 0; i < N; ++i) {
        const size_t at = packed.find(keywords[i].word);
        if (at == std::string_view::npos || keywords[i].word.empty())
            throw "a keyword is missing from its packed text";
        table.entries[i] = {int(at + 1), keywords[i].id, keywords[i].word};
    }
    return table;
}

// The word of the keyword that stands for id; empty when none does.
template <typename Id, size_t N>
constexpr std::string_view KeywordName(const Keyword<Id> (&keywords)[N], Id id) {
    for (const Keyword<Id>& keyword : keywords)
        if (keyword.id == id) return keyword.word;
    return {};
}

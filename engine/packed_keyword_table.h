// Keyword sets written as one packed text, recognised by where a word first occurs.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "engine/text.h"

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

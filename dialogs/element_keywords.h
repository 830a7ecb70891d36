// SPDX-License-Identifier: MIT
// The keywords of element style fields and DLGTYPE options, as named tables.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/packed_keyword_table.h"
#include "dialogs/element_spec.h"

// DLGTYPE options, found by where an upper-cased field first occurs in their packed text,
// so "NOM" is NOMIN and "SYS" (inside NOSYS) is nothing.
enum class DialogOption : uint8_t { DragDrop, NoSys, NoMin, OnTop, SavePos, SmallCap };

inline constexpr Keyword<DialogOption> kDialogOptionNames[] = {
    {"DRAGDROP", DialogOption::DragDrop}, {"NOSYS", DialogOption::NoSys},
    {"NOMIN", DialogOption::NoMin},       {"ONTOP", DialogOption::OnTop},
    {"SAVEPOS", DialogOption::SavePos},   {"SMALLCAP", DialogOption::SmallCap}};

inline constexpr auto kDialogOptions =
    KeywordTable("DRAGDROP;NOSYS;NOMIN;ONTOP;SAVEPOS;SMALLCAP;", kDialogOptionNames);

// BITMAP style fields, found the same way: "CL" is CLICK and "STR" STRETCH, while "S"
// (first found inside CROSS) is nothing. BITMAP takes no named style.
enum class BitmapStyle : uint8_t { Click, Hand, Cross, Stretch };

inline constexpr Keyword<BitmapStyle> kBitmapStyleNames[] = {{"CLICK", BitmapStyle::Click},
                                                             {"HAND", BitmapStyle::Hand},
                                                             {"CROSS", BitmapStyle::Cross},
                                                             {"STRETCH", BitmapStyle::Stretch}};

inline constexpr auto kBitmapStyles = KeywordTable("CLICK;HAND;CROSS;STRETCH;", kBitmapStyleNames);

// The keywords of the other types' style fields. These are whole words compared without
// regard to case, and a named style of the same name hides them.
enum class StyleKeyword : uint8_t { Password, Exit, Transparent, Click, Sorted, List };

inline constexpr Keyword<StyleKeyword> kStyleKeywordNames[] = {
    {"PASSWORD", StyleKeyword::Password},       {"EXIT", StyleKeyword::Exit},
    {"TRANSPARENT", StyleKeyword::Transparent}, {"CLICK", StyleKeyword::Click},
    {"SORTED", StyleKeyword::Sorted},           {"LIST", StyleKeyword::List}};

constexpr std::string_view StyleKeywordName(StyleKeyword keyword) {
    return KeywordName(kStyleKeywordNames, keyword);
}

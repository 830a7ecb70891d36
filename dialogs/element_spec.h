// SPDX-License-Identifier: MIT
// Dialog element descriptions TYPE(field;field;...): the type word and the field reader.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/packed_keyword_table.h"
#include "base/text.h"

// The element types, numbered by where their names start in the packed type string.
enum class ElementType : uint8_t {
    Invalid,
    Style,
    Button,
    Edit,
    Label,  // TEXT
    DlgType,
    Check,
    Progress,
    Status,
    List,
    Bitmap,
    Popup,
    Radio,
    Combo,
    TaskIcon,
};

// The element types by their names.
inline constexpr Keyword<ElementType> kElementTypeNames[] = {
    {"STYLE", ElementType::Style},       {"BUTTON", ElementType::Button},
    {"EDIT", ElementType::Edit},         {"TEXT", ElementType::Label},
    {"DLGTYPE", ElementType::DlgType},   {"CHECK", ElementType::Check},
    {"PROGRESS", ElementType::Progress}, {"STATUS", ElementType::Status},
    {"LIST", ElementType::List},         {"BITMAP", ElementType::Bitmap},
    {"POPUP", ElementType::Popup},       {"RADIO", ElementType::Radio},
    {"COMBO", ElementType::Combo},       {"TASKICON", ElementType::TaskIcon}};

// A type word selects the type whose name starts where the word first occurs, so "BUT"
// is BUTTON, "EDITEXT" is EDIT and "ICON" (inside TASKICON) is nothing.
inline constexpr auto kPackedTypeString =
    KeywordTable("STYLEBUTTONEDITEXTDLGTYPECHECKPROGRESSTATUSLISTBITMAPOPUPRADIOCOMBOTASKICON",
                 kElementTypeNames);

// The name of a type ("TEXT" for ElementType::Label); empty for Invalid.
constexpr std::string_view ElementTypeName(ElementType type) {
    return KeywordName(kElementTypeNames, type);
}

// Reads the fields of a field list from left to right; a read after the last field gives
// the empty text. After each read the rest of the list is cut to its first 1024
// characters, as the element builder has always done.
class FieldReader {
  public:
    static constexpr size_t kRestLimit = 1024;

    explicit FieldReader(TextView fields) : rest_(fields) {}

    Text Next();
    // A field read as a number: the default when it is empty or not an integer.
    int32_t NextNumber(int32_t fallback);
    bool Exhausted() const { return rest_.empty(); }
    const Text& Rest() const { return rest_; }

  private:
    Text rest_;
};

// A letter or "_" followed by letters, digits or "_" (ASCII only): a component name.
bool IsValidIdentifier(TextView name);

// SPDX-License-Identifier: MIT
// Reading the fields of an element description, and component names.
#include "dialogs/element_spec.h"

// Takes a field list apart at its ";" by cutting each field off the front of rest_, so "A;;B"
// reads as "A", an empty text and "B"; the number reader builds on the text reader.
Text FieldReader::Next() {
    const size_t end = rest_.find(U';');
    if (end == Text::npos) {
        Text field = std::move(rest_);
        // A moved-from text has no guaranteed value, so this clear makes the following reads
        // empty.
        rest_.clear();
        return field;
    }
    Text field = rest_.substr(0, end);
    rest_.erase(0, end + 1);
    if (rest_.size() > kRestLimit) rest_.resize(kRestLimit);
    return field;
}

int32_t FieldReader::NextNumber(int32_t fallback) {
    const Text field = Next();
    if (field.empty()) return fallback;
    const int32_t value = ToInteger(field);
    return value == kNonNumeric ? fallback : value;
}

bool IsValidIdentifier(TextView name) {
    if (name.empty()) return false;
    const auto letter = [](char32_t c) {
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U'_';
    };
    if (!letter(name[0])) return false;
    for (char32_t c : name.substr(1))
        if (!letter(c) && !(c >= U'0' && c <= U'9')) return false;
    return true;
}

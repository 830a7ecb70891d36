// Splitting element descriptions and reading their fields.
#include "dialogs/element_spec.h"

// Splits a description at its outermost brackets and takes its field list apart. Parse keeps the
// type word even when the lookup fails, so a caller can still show it. FieldReader consumes its
// own copy of a list, and NextNumber goes through Next, so text and number reads share one
// position and must follow the field order.
ElementSpec ElementSpec::Parse(TextView description) {
    ElementSpec spec;
    const size_t open = description.find(U'(');
    spec.typeWord = UpperAsciiCopy(description.substr(0, open));
    if (open != TextView::npos) {
        const size_t close = description.rfind(U')');
        if (close != TextView::npos && close > open)
            spec.fields = Text(description.substr(open + 1, close - open - 1));
    }
    if (!kPackedTypeString.Find(spec.typeWord, spec.type)) spec.type = ElementType::Invalid;
    return spec;
}

Text FieldReader::Next() {
    const size_t end = rest_.find(U';');
    if (end == Text::npos) {
        Text field = std::move(rest_);
        rest_.clear();
        return field;
    }
    Text field = rest_.substr(0, end);
    rest_.erase(0, end + 1);
    // Only a read that found a separator cuts, so a single field of 2000 characters comes back
    // whole.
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

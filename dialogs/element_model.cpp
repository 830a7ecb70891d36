// SPDX-License-Identifier: MIT
// Parsing element descriptions into their model, the field rules, and writing them back.
#include "dialogs/element_model.h"

#include <algorithm>

namespace {

using Styles = ElementLayout::Styles;

// The type's own fields of a model, in description order.
template <typename Model,
          typename Field = std::conditional_t<std::is_const_v<Model>, const Text, Text>>
std::vector<Field*> OwnFields(Model& model) {
    // The pointers lead into the model itself, so they hold only while it stays in place, and
    // model.type must be set before the call. The order here has to match the descriptions, since
    // ParseElement fills the fields by index. An Invalid type has no own fields.
    const ElementLayout layout = KindOf(model.type).layout;
    std::vector<Field*> fields;
    if (layout.name) fields.push_back(&model.name);
    if (layout.position)
        for (Field& p : model.position)
            fields.push_back(&p);
    if (layout.caption) fields.push_back(&model.caption);
    if (layout.fileName) fields.push_back(&model.fileName);
    if (layout.values) fields.push_back(&model.values);
    if (layout.value) fields.push_back(&model.value);
    return fields;
}

// Empty parts are kept and the result is never empty: "a;;b" gives three parts, "a;" gives "a" and
// an empty one, and empty text gives one empty part.
std::vector<Text> SplitAt(TextView text, char32_t separator) {
    std::vector<Text> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        if (end == TextView::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The fields the model writes: the own fields up to the last one written or not empty
// (all of them when style fields follow), then the style fields.
std::vector<const Text*> WrittenFields(const ElementModel& model) {
    const std::vector<const Text*> own = OwnFields(model);
    // ownFieldsWritten is clamped to the fields the type has, which keeps trailing empty fields
    // that were written. The loop below extends the count when a later field has been filled in:
    // with 3 written and the fourth set, 4 are written.
    size_t count = std::min(size_t(std::max(model.ownFieldsWritten, 0)), own.size());
    // Style fields are found by position, so a missing own field before them would make the first
    // style be read as an own field.
    if (!model.styles.empty()) count = own.size();
    for (size_t i = count; i < own.size(); ++i)
        if (!own[i]->empty()) count = i + 1;
    std::vector<const Text*> fields(own.begin(), own.begin() + std::ptrdiff_t(count));
    for (const Text& style : model.styles)
        fields.push_back(&style);
    return fields;
}

}  // namespace

// Both an empty field and one that ToInteger reports as kNonNumeric give the fallback. Other
// results are returned without a range check.
int32_t NumberField(TextView field, int32_t fallback) {
    if (field.empty()) return fallback;
    const int32_t number = ToInteger(field);
    return number == kNonNumeric ? fallback : number;
}

int32_t ElementModel::Width(int32_t baseHeight) const {
    return NumberField(position[2], KindOf(type).DefaultSize(baseHeight).width);
}

int32_t ElementModel::Height(int32_t baseHeight) const {
    // With a base height of 20, an empty height gives 160 for LIST (8 lines) and 24 for PROGRESS
    // (fixed pixels).
    return NumberField(position[3], KindOf(type).DefaultSize(baseHeight).height);
}

std::vector<Text> ElementModel::SplitValues() const {
    return SplitAt(values, U'|');
}

std::vector<Text> ElementModel::StyleFieldsRead() const {
    const Styles rule = KindOf(type).layout.styles;
    switch (rule) {
        case Styles::None:
            return {};
        case Styles::First:
            return styles.empty() ? std::vector<Text>{} : std::vector<Text>{styles.front()};
        case Styles::All:
        case Styles::Options:
            break;
    }
    // Fields are read while the list is not used up, so an empty last field after others
    // is never read; DLGTYPE reads its first field even when there is none.
    std::vector<Text> read = styles;
    if (read.empty() && rule == Styles::Options) read.emplace_back();
    // Just one empty field is dropped, so "SORTED" followed by two empty fields is read as
    // "SORTED" and one empty field. A single empty field stays.
    if (read.size() > 1 && read.back().empty()) read.pop_back();
    return read;
}

Text ElementModel::FieldList() const {
    Text list;
    // A flag is needed because the list can still be empty after the first field: an empty name
    // followed by 10 and 10 must give ";10;10".
    bool first = true;
    for (const Text* field : WrittenFields(*this)) {
        if (!first) list += U';';
        first = false;
        list += *field;
    }
    return list;
}

ElementModel ElementModel::AsRead() const {
    if (brackets != Brackets::Closed || KindOf(type).layout.wholeList) return *this;
    const Text list = FieldList();
    const size_t firstEnd = list.find(U';');
    // The limit applies to the text after the first ";", without the first field: "E1;10;10"
    // counts as 5 characters. The tail is not counted, and a cut copy has none.
    if (firstEnd == Text::npos || list.size() - firstEnd - 1 <= FieldReader::kRestLimit)
        return *this;
    Text cut = typeText;
    cut += U'(';
    cut.append(list, 0, firstEnd + 1 + FieldReader::kRestLimit);
    cut += U')';
    // Parsing the shortened text again spreads the cut over the fields: one may end midway and
    // those after it are gone.
    return ParseElement(cut);
}

void ElementModel::Compact() {
    // Trailing empty styles go first, because any style left forces all own fields to be written.
    // An empty style before a filled one stays, as it holds a position.
    while (!styles.empty() && styles.back().empty())
        styles.pop_back();
    const std::vector<Text*> own = OwnFields(*this);
    int written = styles.empty() ? 0 : int(own.size());
    for (size_t i = size_t(written); i < own.size(); ++i)
        if (!own[i]->empty()) written = int(i) + 1;
    ownFieldsWritten = written;
    brackets = Brackets::Closed;
    tail.clear();
}

ElementModel ParseElement(TextView description) {
    ElementModel model;
    const size_t open = description.find(U'(');
    // The type is kept as typed, so its case survives writing back; the lookup uses an upper-cased
    // copy. Without "(" this is the whole description.
    model.typeText = Text(description.substr(0, open));
    if (!kPackedTypeString.Find(UpperAsciiCopy(model.typeText), model.type))
        model.type = ElementType::Invalid;
    if (open == TextView::npos) return model;

    // Searching for the last ")" lets a field contain brackets, as in a caption "Save (all)". Text
    // after it becomes the tail.
    const size_t close = description.rfind(U')');
    if (close == TextView::npos || close < open) {
        model.brackets = ElementModel::Brackets::Unclosed;
        model.tail = Text(description.substr(open + 1));
        return model;
    }
    model.brackets = ElementModel::Brackets::Closed;
    model.tail = Text(description.substr(close + 1));
    const TextView list = description.substr(open + 1, close - open - 1);
    if (KindOf(model.type).layout.wholeList) {
        // The list is not split, so a ";" inside a POPUP item stays part of the values.
        model.values = Text(list);
        model.ownFieldsWritten = 1;
        return model;
    }
    std::vector<Text> fields = SplitAt(list, U';');
    const std::vector<Text*> own = OwnFields(model);
    // "BUTTON(B1;10;10)" fills 3 of the 6 own fields and leaves no styles; with 8 fields, the last
    // 2 become styles. For an Invalid type all fields land in styles, so they are not lost on
    // writing.
    const size_t ownCount = std::min(own.size(), fields.size());
    for (size_t i = 0; i < ownCount; ++i)
        *own[i] = std::move(fields[i]);
    model.ownFieldsWritten = int(ownCount);
    model.styles.assign(std::make_move_iterator(fields.begin() + std::ptrdiff_t(ownCount)),
                        std::make_move_iterator(fields.end()));
    return model;
}

Text WriteElement(const ElementModel& model) {
    Text text = model.typeText;
    const std::vector<const Text*> fields = WrittenFields(model);
    using Brackets = ElementModel::Brackets;
    // Without a closing bracket the text after "(" was never split and sits in the tail, so it is
    // put back as it was. Once a field is filled in, the closed form below is written instead.
    if (fields.empty() && model.brackets != Brackets::Closed) {
        if (model.brackets == Brackets::Unclosed) text += U'(';
        text += model.tail;
        return text;
    }
    text += U'(';
    text += model.FieldList();
    text += U')';
    text += model.tail;
    return text;
}

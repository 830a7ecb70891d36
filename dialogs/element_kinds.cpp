// SPDX-License-Identifier: MIT
// The table of element kinds: one entry per element type.
#include "dialogs/element_kinds.h"

#include <algorithm>
#include <array>

#include "dialogs/element_keywords.h"

namespace {

using Styles = ElementLayout::Styles;
using K = StyleKeyword;

// Copies the words out of a keyword table at compile time, in table order: kBitmapStyleNames
// becomes CLICK, HAND, CROSS, STRETCH. The result holds views of the string literals in the table,
// so no text is copied. It serves the two types that have a keyword table of their own, so a word
// added to such a table is offered by the editor too.
template <typename Id, size_t N>
constexpr std::array<std::string_view, N> WordsOf(const Keyword<Id> (&keywords)[N]) {
    std::array<std::string_view, N> words{};
    for (size_t i = 0; i < N; ++i)
        words[i] = keywords[i].word;
    return words;
}

// Looks up the word of each StyleKeyword passed, and the array takes its size from the number of
// arguments. The order of the arguments is the order in which the editor lists the words.
template <typename... Keywords>
constexpr std::array<std::string_view, sizeof...(Keywords)> Offered(Keywords... keywords) {
    return {StyleKeywordName(keywords)...};
}

// ElementKind::offeredStyles is a span and owns nothing, so these arrays have to live as long as
// kKinds. At namespace scope they do; an array built inside an entry's initializer would leave the
// span dangling.
constexpr auto kBitmapOffered = WordsOf(kBitmapStyleNames);
constexpr auto kDlgTypeOffered = WordsOf(kDialogOptionNames);
constexpr auto kClickOffered = Offered(K::Click);
constexpr auto kComboOffered = Offered(K::Sorted, K::Click, K::Exit, K::List);
constexpr auto kEditOffered = Offered(K::Password, K::Exit);
constexpr auto kListOffered = Offered(K::Sorted, K::Click);
constexpr auto kTextOffered = Offered(K::Transparent);

// The fields of each type: name, position, caption, file name, values, value, styles.
constexpr ElementLayout Layout(bool name, bool position, bool caption, bool fileName, bool values,
                               bool value, Styles styles, bool wholeList = false) {
    // The braces fill ElementLayout by position, so the parameters must stay in the order of its
    // members. Most of them are bool, so two swapped arguments still compile and merely give the
    // type the wrong fields.
    return {name, position, caption, fileName, values, value, styles, wholeList};
}

// One entry per type, in the order of ElementType.
const ElementKind kKinds[] = {
    {.type = ElementType::Invalid},
    {.type = ElementType::Style,
     .layout = Layout(true, false, false, false, false, false, Styles::All),
     .nameRule = NameRule::StyleNumber,
     .placement = Placement::Top,
     .stylesPage = true},
    {.type = ElementType::Button,
     .layout = Layout(true, true, true, false, false, false, Styles::First),
     .width = 64,
     .height = 24,
     .startingFields = ";10;10",
     .nameRule = NameRule::FirstFree,
     .control = true,
     .takesFirstFocus = true,
     .focusable = true,
     .handles = true},
    {.type = ElementType::Edit,
     .layout = Layout(true, true, false, false, false, true, Styles::All),
     .width = 180,
     .heightLines = 1,
     .offeredStyles = kEditOffered,
     .startingFields = ";10;10",
     .nameRule = NameRule::FirstFree,
     .control = true,
     .takesFirstFocus = true,
     .focusable = true,
     .handles = true,
     .labelled = true},
    {.type = ElementType::Label,
     .layout = Layout(true, true, false, false, false, true, Styles::First),
     .heightLines = 1,
     .offeredStyles = kTextOffered,
     .startingFields = ";10;10;;;Text",
     .nameRule = NameRule::FirstFree,
     .control = true,
     .handles = true},
    {.type = ElementType::DlgType,
     .layout = Layout(false, false, false, false, false, false, Styles::Options),
     .offeredStyles = kDlgTypeOffered,
     .placement = Placement::AfterStyles},
    {.type = ElementType::Check,
     .layout = Layout(true, true, true, false, false, true, Styles::All),
     .width = 180,
     .heightLines = 1,
     .offeredStyles = kClickOffered,
     .startingFields = ";10;10",
     .nameRule = NameRule::FirstFree,
     .control = true,
     .takesFirstFocus = true,
     .focusable = true,
     .handles = true},
    {.type = ElementType::Progress,
     .layout = Layout(true, true, false, false, false, true, Styles::None),
     .width = 180,
     .height = 24,
     .startingFields = ";10;10",
     .nameRule = NameRule::FirstFree,
     .control = true,
     .focusable = true,
     .handles = true,
     .labelled = true},
    {.type = ElementType::Status,
     .layout = Layout(true, false, false, false, false, true, Styles::First),
     .nameRule = NameRule::TypeName,
     .control = true,
     .focusable = true},
    {.type = ElementType::List,
     .layout = Layout(true, true, false, false, false, false, Styles::All),
     .width = 180,
     .heightLines = 8,
     .offeredStyles = kListOffered,
     .startingFields = ";10;10",
     .nameRule = NameRule::FirstFree,
     .control = true,
     .takesFirstFocus = true,
     .focusable = true,
     .handles = true,
     .labelled = true},
    {.type = ElementType::Bitmap,
     .layout = Layout(true, true, false, true, false, false, Styles::All),
     .offeredStyles = kBitmapOffered,
     .startingFields = ";10;10",
     .nameRule = NameRule::FirstFree,
     .control = true,
     .handles = true},
    {.type = ElementType::Popup,
     .layout = Layout(false, false, false, false, true, false, Styles::None, true),
     .startingFields = "Item 1|Item 2 ...",
     .onePerDialog = "Popup menu"},
    {.type = ElementType::Radio,
     .layout = Layout(true, true, true, false, true, true, Styles::All),
     .width = 80,
     .offeredStyles = kClickOffered,
     .startingFields = ";10;10",
     .nameRule = NameRule::FirstFree,
     .control = true,
     .takesFirstFocus = true,
     .focusable = true,
     .handles = true},
    {.type = ElementType::Combo,
     .layout = Layout(true, true, false, false, false, true, Styles::All),
     .width = 180,
     .heightLines = 1,
     .offeredStyles = kComboOffered,
     .startingFields = ";10;10",
     .nameRule = NameRule::FirstFree,
     .control = true,
     .takesFirstFocus = true,
     .focusable = true,
     .handles = true,
     .labelled = true},
    // A new tray icon shows the program's own icon: its icon field stays empty.
    {.type = ElementType::TaskIcon,
     .layout = Layout(true, false, false, true, false, true, Styles::None),
     .nameRule = NameRule::FirstFree,
     .control = true,
     .takesFirstFocus = true,
     .focusable = true},
};

}  // namespace

// The ";" that opens most startingFields ends the name field. For TEXT, the name TEXT1 and
// ";10;10;;;Text" give "TEXT(TEXT1;10;10;;;Text)": top and left 10, width and height empty so that
// the defaults apply, and the value "Text".
Text ElementKind::StartingDescription(TextView name) const {
    Text text = Ascii(Name());
    text += U'(';
    // POPUP has no name field, and its list is taken whole as the values, so a name added here
    // would become part of the first menu item.
    if (layout.name) AppendText(text, name);
    text += Ascii(startingFields);
    text += U')';
    return text;
}

const ElementKind& KindOf(ElementType type) {
    // The enumerator's value is the index, which is why kKinds must follow the order of
    // ElementType. A value past the end, or an entry whose type does not match its place, yields
    // the Invalid entry at index 0, so callers always get a usable reference, into a table that is
    // never destroyed before the program ends.
    const size_t index = size_t(type);
    return index < std::size(kKinds) && kKinds[index].type == type ? kKinds[index] : kKinds[0];
}

std::span<const ElementKind* const> KindsByName() {
    // Built and sorted once, on the first call. The span returned stays valid because the array is
    // static, and its pointers lead to the same entries that KindOf returns.
    static const auto sorted = [] {
        std::array<const ElementKind*, std::size(kKinds) - 1> kinds{};
        // Starting at 1 skips the Invalid entry, so kKinds[1] goes to slot 0 and the array is one
        // shorter than the table.
        for (size_t i = 1; i < std::size(kKinds); ++i)
            kinds[i - 1] = &kKinds[i];
        // The order is that of the type names in descriptions, not of the enumerators:
        // ElementType::Label sorts as "TEXT".
        std::sort(kinds.begin(), kinds.end(),
                  [](const ElementKind* a, const ElementKind* b) { return a->Name() < b->Name(); });
        return kinds;
    }();
    return sorted;
}

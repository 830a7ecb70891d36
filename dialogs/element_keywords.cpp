// The style keywords the dialog editor offers for each element type.
#include "dialogs/element_keywords.h"

namespace {

// Gives the dialog editor the style words to offer for an element type. BITMAP and DLGTYPE list
// their whole name tables through WordsOf, while the other types pick single keywords by id. The
// result holds views of constant words, so nothing has to be kept alive by the caller.
template <typename Id, size_t N>
std::vector<std::string_view> WordsOf(const Keyword<Id> (&words)[N]) {
    std::vector<std::string_view> out;
    for (const Keyword<Id>& keyword : words)
        out.push_back(keyword.word);
    return out;
}

}  // namespace

std::vector<std::string_view> OfferedStyleKeywords(ElementType type) {
    const auto names = [](std::initializer_list<StyleKeyword> keywords) {
        std::vector<std::string_view> out;
        for (StyleKeyword keyword : keywords)
            out.push_back(StyleKeywordName(keyword));
        return out;
    };
    using K = StyleKeyword;
    switch (type) {
        case ElementType::Bitmap:
            return WordsOf(kBitmapStyleNames);
        case ElementType::DlgType:
            return WordsOf(kDialogOptionNames);
        case ElementType::Check:
        case ElementType::Radio:
            return names({K::Click});
        // The order here is the order shown. The set should match the keywords BuildCombo accepts,
        // or an offered word would be reported as an invalid style.
        case ElementType::Combo:
            return names({K::Sorted, K::Click, K::Exit, K::List});
        case ElementType::Edit:
            return names({K::Password, K::Exit});
        case ElementType::List:
            return names({K::Sorted, K::Click});
        case ElementType::Label:
            return names({K::Transparent});
        // Types such as BUTTON and STATUS end here: they accept a named style, but no keyword.
        default:
            return {};
    }
}

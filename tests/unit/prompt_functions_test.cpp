// SPDX-License-Identifier: MIT
// Guards functions/prompt_functions.cpp: script file filters in the file dialog's notation.
#include <gtest/gtest.h>

#include "functions/prompt_functions.h"

namespace {

// A pattern without a description gets one made from the first three letters of its extension in
// capitals, so *.jpeg becomes "JPE files (*.jpeg)"; *.* becomes *, semicolons become spaces, a
// pattern already named in the description is not repeated, and text without a bar falls back to
// all files.
TEST(FileDialogFilters, ScriptFiltersBecomeDialogFilters) {
    struct Case {
        const char32_t* script;
        const char32_t* dialog;
    } cases[] = {
        {U"*.gvc", U"GVC files (*.gvc)"},
        {U"*.jpeg", U"JPE files (*.jpeg)"},
        {U"Text|*.txt|All|*.*", U"Text (*.txt);;All (*)"},
        {U"All files (*.*)|*.*", U"All files (*)"},
        {U"Pictures|*.bmp;*.png; *.gif", U"Pictures (*.bmp *.png *.gif)"},
        {U"Scripts (*.gvc)|*.gvc", U"Scripts (*.gvc)"},
        {U"|*.txt", U"(*.txt)"},
        {U"Lonely description", U"All files (*)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.script));
        EXPECT_EQ(ToUtf8(FileDialogFilters(c.script)), ToUtf8(c.dialog));
    }
}

}  // namespace

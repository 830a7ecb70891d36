// SPDX-License-Identifier: MIT
// The checker over hostile text: every line shape the scanner has edge cases for, at the
// ends of lines and of the script, must check without reading outside the text.
#include <gtest/gtest.h>

#include "checker/script_checker.h"

namespace {

std::vector<Text> Lines(std::initializer_list<const char*> lines) {
    std::vector<Text> out;
    for (const char* line : lines)
        out.push_back(FromUtf8(line));
    return out;
}

// Many shapes break off a call, a quote or an option at the very end of a line or of the script,
// where looking one character ahead would leave the text. The long runs of @ and ( do the same at
// thousands of repeats.
TEST(ScriptChecker, HostileLinesCheckWithinTheirText) {
    const std::vector<std::vector<Text>> scripts = {
        Lines({"INFO @",
               "INFO @(",
               "INFO @x(",
               "INFO \"",
               "INFO \"abc",
               "INFO %",
               "%",
               "%A",
               "%A =",
               "@",
               "@@@(((",
               "INFO @LEN(@",
               "INFO @LEN(\"",
               "INFO @LEN(a,@",
               "GOTO \"",
               ":",
               "::",
               "IF",
               "ELSE",
               "UNTIL",
               "INFO @ASC(\",\")",
               "INFO @SUBSTR(@UPPER(@LEN(x",
               "\t\x01\x02 INFO x \x7f"}),
        Lines({"DIALOG CREATE,T,-1,0,1,1,-"}),
        Lines({"DIALOG CREATE,T,-1,0,1,1,BUTTON(", "DIALOG CREATE,T,-1,0,1,1,BUTTON(a;b;c",
               "DIALOG CREATE,T,-1,0,1,1,\"-\"", "DIALOG CREATE", "DIALOG CREATE,",
               "DIALOG CREATE,T,-1,0,1,1,STYLE(;;;;;;;;;;;;;;)", "DIALOG CREATE,T,-1,0,1,1,-", ""}),
        Lines({"LIST 1,LOADTEXT", "\"", "\""}),
        {Text(5000, U'@')},
        {Text(U"INFO ") + Text(3000, U'(')},
        {Text(U":") + Text(400, U'x'), Text(U"GOTO ") + Text(400, U'x')},
    };
    for (const std::vector<Text>& script : scripts) {
        const CheckResult result = CheckScript(script);
        // A script without findings passes too, since getting through CheckScript is already part
        // of the test. What is reported must name a line of the script, with lines and columns
        // counted from 1.
        for (const Finding& finding : result.findings) {
            EXPECT_GE(finding.line, 1);
            EXPECT_LE(finding.line, int32_t(script.size()));
            EXPECT_GE(finding.column, 1);
            EXPECT_FALSE(finding.message.empty());
        }
    }
}

// A label longer than the 127 characters FindLabel compares can never be found.
TEST(ScriptChecker, LongLabelNamesAreComparedAsFindLabelDoes) {
    const Text name(200, U'x');
    const CheckResult result = CheckScript({U":" + name, U"GOTO " + name});
    // One finding only, on the GOTO line: the label line draws none, though both names are the
    // same 200 characters.
    ASSERT_EQ(result.findings.size(), 1u);
    EXPECT_EQ(result.findings[0].code, ScriptError::LabelNotFound);
    EXPECT_EQ(result.findings[0].line, 2);
}

TEST(ScriptChecker, OutlineNamesLabelsReferencesAndDialogs) {
    const CheckResult result =
        CheckScript(Lines({":Start", "GOTO start", "DIALOG CREATE,T,-1,0,1,1", "%B = 1"}));
    ASSERT_EQ(result.outline.labels.size(), 1u);
    // Label names are kept in upper case, whatever the case in the script.
    EXPECT_EQ(result.outline.labels[0].name, U"START");
    ASSERT_EQ(result.outline.references.size(), 1u);
    // The outline counts lines from 0 where findings count from 1, so the GOTO on the second line
    // has 1 here. Columns still count from 1: the name begins at 6, behind GOTO and its blank, and
    // is 5 long.
    EXPECT_EQ(result.outline.references[0].line, 1);
    EXPECT_EQ(result.outline.references[0].column, 6);
    EXPECT_EQ(result.outline.references[0].length, 5);
    EXPECT_EQ(result.outline.dialogLines, std::vector<int32_t>{2});
    // Variables are listed by letter, without the percent sign.
    EXPECT_EQ(result.outline.variables, "B");
}

}  // namespace

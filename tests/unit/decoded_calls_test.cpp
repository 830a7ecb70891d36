// SPDX-License-Identifier: MIT
// Guards the decoded calls of functions/function_evaluator.cpp and the numbers that
// variables keep beside their text: every script gives what the scanner alone gives,
// including where the line's text decides at run time, and no remembered number outlives
// the text it was read from.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "tests/unit/recording_host.h"
#include "tests/unit/test_libraries.h"

namespace {

std::vector<Text> Lines(const std::vector<std::string>& lines) {
    std::vector<Text> out;
    for (const std::string& line : lines)
        out.push_back(FromUtf8(line));
    return out;
}

// What a run left behind that a script or its user can see.
struct Outcome {
    std::vector<std::string> shown;  // the texts of INFO and other message boxes
    int32_t error = 0;
    int32_t line = 0;
    bool status = true;
    std::vector<std::string> variables;  // %A..%Z
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << "error " << o.error << " at " << o.line << ", status " << o.status << ", shown [";
    for (const std::string& text : o.shown)
        out << '"' << text << "\" ";
    out << "], variables [";
    for (const std::string& value : o.variables)
        out << '"' << value << "\" ";
    return out << "]";
}

class DecodedCallsTest : public ::testing::Test {
  protected:
    // Runs lines from the top with calls decoded or all read by the scanner.
    Outcome Run(const std::vector<std::string>& lines, bool decoding,
                const char* commandLine = "") {
        RecordingHost host(U"/tmp/decoded.gvc");
        ScriptEngine engine(host);
        FunctionEvaluator evaluator(engine);
        OpenTestLibraries(engine, evaluator);
        evaluator.SetDecoding(decoding);
        engine.PrepareRun(FromUtf8(commandLine));
        const RunResult result = engine.RunScript(Lines(lines));
        Outcome outcome;
        outcome.shown = host.shown;
        outcome.error = result.errorCode;
        outcome.line = result.reportLine;
        outcome.status = engine.Status();
        for (int slot = 10; slot <= 35; ++slot)
            outcome.variables.push_back(ToUtf8(engine.Slot(slot)));
        return outcome;
    }

    // The decoded run must give what the scanner gives; the outcome is returned for the
    // checks of a case's own result.
    Outcome Same(const std::vector<std::string>& lines, const char* commandLine = "") {
        const Outcome scanned = Run(lines, false, commandLine);
        const Outcome decoded = Run(lines, true, commandLine);
        EXPECT_EQ(decoded, scanned) << "script starting " << lines.front();
        return decoded;
    }
};

// Every line runs three times (a loop), so that the first run, which decodes, and the
// later ones, which run from the decoded form, are both compared.
std::vector<std::string> Looped(const std::vector<std::string>& body) {
    std::vector<std::string> lines = {"%A = 12", "%B = x y", "%C = 007", "%N = 0", "REPEAT"};
    lines.insert(lines.end(), body.begin(), body.end());
    lines.push_back("%N = @SUCC(%N)");
    lines.push_back("UNTIL @EQUAL(%N,3)");
    return lines;
}

TEST_F(DecodedCallsTest, LinesWhoseMeaningTheTextDecidesAtRunTimeRunAsTheScannerReadsThem) {
    const std::vector<std::vector<std::string>> cases = {
        // Surplus arguments: the function reads what it needs, the rest is text.
        {"INFO @SUCC(1,2)x"},
        {"INFO @LEN(@SUCC(1,2))"},
        {"INFO @SUM(1,@PRED(5,9),2)"},
        {"INFO @EQUAL(a,a,b)"},
        // Missing arguments read as empty.
        {"INFO @SUM(5)", "INFO [@EQUAL(x)]", "INFO [@SUBSTR(abc)]", "INFO @DIFF()"},
        // A function name made by an expansion is not a call of that function.
        {"%F = SUCC", "INFO @%F(1)"},
        // A comma inside a value is no separator, for arguments or parameters.
        {"%V = 1,2", "INFO [@LEN(%V)]", "INFO [@SUM(%V,3)]"},
        {"%V = a,b", "PARSE \"%X;%Y\",%V", "INFO %X/%Y"},
        // Blanks, quotes and pieces around the arguments.
        {"INFO @SUCC( 4 )", "INFO [@EQUAL(a ,a)]", "INFO @LEN(\"a,b\")", "INFO @LEN(%A%B)",
         "INFO @LEN( %B )", "INFO @POS(y,%B)", "INFO @SUBSTR(%B, 2 ,3)"},
        // Lines that end inside a call, and "(" missing.
        {"INFO @SUCC(1"},
        {"INFO @SUCC(1,"},
        {"INFO @LEN(@SUCC(1)"},
        {"INFO @SUCC"},
        // Non-numeric and failing operations leave their error to the handler.
        {"INFO @SUCC(%B)"},
        {"INFO @DIV(%A,0)"},
        {"INFO @SUM(1,x,2)"},
        {"%Z = -32767", "INFO @SUCC(%Z)"},
        // The status flag as the integer functions leave it.
        {"%Q = @ZERO(x)", "INFO [@OK()]", "%Q = @SUM(1,2)", "INFO [@OK()]"},
        // Nested calls, decoded and not.
        {"%T = @SUM(%T,@POS(xyz,%S),@LEN(@SUBSTR(%S,3,-3)))", "INFO %T"},
        {"INFO @UPPER(@SUBSTR(%B,1,1))@LEN(@TRIM( a ))"},
        // A % that names nothing, %0, and a call at the end of a parameter.
        {"INFO @LEN(%)", "INFO @LEN(%0)", "INFO a,@LEN(x)"},
        // Calls that start a line's first parameter, with more behind them, indented.
        {"   %A =@SUCC(%A)", "  INFO @SUCC(%N) and @PRED(%N),x", "%D = @SUM(%N,1),y",
         "IF @EQUAL(%N,1)", "  INFO one", "ELSE", "  INFO @DIFF(%N,1)", "END",
         "INFO   @ZERO(%N)"},
        // Two parameters of one command that both start with a call.
        {"%M = \"%X;%Y\"", "PARSE @SUBSTR(%M,1,5),@SUCC(%N)|@PRED(%N)", "INFO %X %Y"},
    };
    for (const auto& body : cases) {
        std::vector<std::string> lines = Looped(body);
        lines.insert(lines.begin(), "%S = abcdefghijklmnopqrstuvwxyz0123456789");
        Same(lines);
    }
}

TEST_F(DecodedCallsTest, CountingLoopsGiveTheirNumbersAsText) {
    const Outcome o = Same({"%A = 0", "REPEAT", "%A = @SUCC(%A)", "%B = @SUM(%B,%A)",
                            "UNTIL @EQUAL(%A,100)", "INFO %A %B @PRED(%A) @DIFF(%B,%A)"});
    EXPECT_EQ(o.shown, (std::vector<std::string>{"100 5050 99 4950"}));
}

// A variable's number is read from its text, and goes when the text changes by any path.
TEST_F(DecodedCallsTest, AVariablesNumberFollowsEveryChangeOfItsText) {
    struct Case {
        std::vector<std::string> lines;
        std::string shown;
    };
    const std::vector<Case> cases = {
        // The text is kept as written; the number is what it reads as.
        {{"%A = 007", "%B = @SUCC(%A)", "INFO %A %B"}, "007 8"},
        {{"%A = \" 7\"", "%B = @SUCC(%A)", "INFO [%A] %B"}, "[ 7] 8"},
        {{"%A = $1F", "INFO @SUCC(%A) %A"}, "32 $1F"},
        // Overflow wraps, and the wrapped number is the next one's input.
        {{"%A = 2147483647", "%A = @SUCC(%A)", "%B = @PRED(%A)", "INFO %A %B"},
         "-2147483648 2147483647"},
        // An integer result, then the text changed by each writer.
        {{"%A = @SUCC(1)", "PARSE \"%A;%B\",7|x", "INFO @SUCC(%A)"}, "8"},
        {{"%A = @SUCC(1)", "%A = %A0", "INFO @SUCC(%A) %A"}, "21 20"},
        {{"%A = @SUCC(1)", "%A = %A\"x\"", "INFO [@ZERO(%A)@OK()] %A"}, "[] 2x"},
        {{"%A = @SUCC(1)", "%A = @UPPER(5)", "INFO @SUCC(%A)"}, "6"},
        {{"%A = @SUCC(1)", "%A = @SUCC(1)x", "INFO [@ZERO(%A)@OK()]"}, "[]"},
        {{"%A = @SUCC(1)", "%A = 40", "INFO @SUCC(%A)"}, "41"},
        {{"%A = @LEN(abc)", "%A = @POS(c,abc)@LEN(ab)", "INFO @SUCC(%A)"}, "33"},
        {{"%A = @SUCC(1)", "%A = @SUCC(1) ", "INFO @SUCC(%A)"}, "3"},
        {{"%A = @SUCC(1)", "LIST 1,CREATE", "LIST 1,ADD,44", "%A = @ITEM(1)",
          "INFO @SUCC(%A)", "LIST 1,CLOSE"},
         "45"},
    };
    for (const Case& c : cases) {
        // Each line runs twice, so that the second run reads the remembered numbers.
        std::vector<std::string> lines = {"%N = 0", ":again"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("%N = @SUCC(%N)");
        lines.push_back("IF @EQUAL(%N,1)");
        lines.push_back("GOTO again");
        lines.push_back("END");
        const Outcome o = Same(lines);
        EXPECT_EQ(o.shown, (std::vector<std::string>{c.shown, c.shown})) << c.lines.front();
        EXPECT_EQ(o.error, 0) << c.lines.front();
    }
}

TEST_F(DecodedCallsTest, ParametersShiftedDownKeepNoStaleNumber) {
    const Outcome o =
        Same({"%1 = @SUCC(%1)", "%2 = @SUCC(%2)", "SHIFT", "INFO @SUCC(%1) [@SUCC(%2)]"}, "5 9");
    EXPECT_EQ(o.shown, (std::vector<std::string>{"11 [1]"}));
}

// Lines edited while the run is paused are decoded anew.
TEST_F(DecodedCallsTest, ALineEditedWhilePausedRunsAsEdited) {
    RecordingHost host(U"/tmp/decoded.gvc");
    ScriptEngine engine(host);
    FunctionEvaluator evaluator(engine);
    OpenTestLibraries(engine, evaluator);
    engine.PrepareRun(U"");
    const std::vector<std::string> before = {"%A = 0", ":top", "%A = @SUCC(%A)", "BREAK",
                                             "GOTO top"};
    engine.RunScript(Lines(before));
    engine.RunScript(Lines(before));
    EXPECT_EQ(engine.Slot(10), U"2");
    std::vector<std::string> after = before;
    after[2] = "%A = @SUM(%A,10,@LEN(abc))";
    engine.RunScript(Lines(after));
    EXPECT_EQ(engine.Slot(10), U"15");
    after[2] = "%A = @PRED(%A";
    const RunResult broken = engine.RunScript(Lines(after));
    EXPECT_EQ(broken.errorCode, int32_t(ScriptError::MismatchedBrackets));
}

int customCalls = 0;
void CustomSucc(FunctionCall& call) {
    ++customCalls;
    call.result = U"custom " + call.NextArgument();
}

// A host that attaches its own handler gets it called, decoded or not.
TEST_F(DecodedCallsTest, AnAttachedHandlerReplacesTheDirectForm) {
    RecordingHost host(U"/tmp/decoded.gvc");
    ScriptEngine engine(host);
    FunctionEvaluator evaluator(engine);
    OpenTestLibraries(engine, evaluator);
    engine.PrepareRun(U"");
    const auto lines = Lines({"%N = 0", ":top", "INFO @SUCC(4)", "%N = @SUM(%N,1)",
                              "IF @ZERO(@DIFF(%N,1))", "GOTO top", "END"});
    engine.RunScript(lines);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"5", "5"}));
    evaluator.Attach(FunctionId::Succ, CustomSucc);
    customCalls = 0;
    host.shown.clear();
    engine.PrepareRun(U"");
    engine.RunScript(lines);
    EXPECT_EQ(host.shown, (std::vector<std::string>{"custom 4", "custom 4"}));
    EXPECT_EQ(customCalls, 2);
}

// Random lines built from the pieces that matter to the scanner: the decoded run must
// give what the scanner gives, whatever the line.
TEST_F(DecodedCallsTest, RandomLinesGiveWhatTheScannerGives) {
    const std::vector<std::string> names = {"SUCC", "PRED", "SUM",    "DIFF", "PROD", "DIV",
                                            "EQUAL", "NOT", "ZERO",  "LEN",  "POS",  "SUBSTR",
                                            "UPPER", "TRIM", "GREATER"};
    const std::vector<std::string> pieces = {"1",  "0",   "-3", "007", "%A", "%B", "%C", "%Q",
                                             " ",  ",",   "\"", "x",   "%",  "%0", "$10", "2147483647"};
    std::mt19937 random(2027);
    auto pick = [&random](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    std::function<std::string(int)> call = [&](int depth) {
        std::string text = "@" + pick(names) + "(";
        const int arguments = std::uniform_int_distribution<int>(0, 4)(random);
        for (int i = 0; i < arguments; ++i) {
            if (i > 0) text += ",";
            const int parts = std::uniform_int_distribution<int>(1, 2)(random);
            for (int k = 0; k < parts; ++k)
                text += depth < 2 && random() % 4 == 0 ? call(depth + 1) : pick(pieces);
        }
        if (random() % 12 != 0) text += ")";
        return text;
    };
    for (int n = 0; n < 1000; ++n) {
        std::string value = call(0);
        if (random() % 3 == 0) value += pick(pieces) + call(0);
        Same(Looped({"%Q = " + value, "INFO [" + value + "]"}));
    }
}

}  // namespace

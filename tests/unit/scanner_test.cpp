// SPDX-License-Identifier: MIT
// Guards engine/scanner.cpp and functions/function_evaluator.cpp: where the scan
// position stands after each parameter and call, and what is never expanded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "functions/function_evaluator.h"
#include "tests/unit/recording_host.h"
#include "tests/unit/test_libraries.h"

namespace {

// Lives outside the fixture because CountingFunction is a free function; the fixture's constructor
// sets it back to 0, so no count carries over between tests.
int callsOfCount = 0;

// COUNT stands in for a function with a side effect: it counts its calls.
void CountingFunction(FunctionCall& call) {
    ++callsOfCount;
    call.result = call.NextArgument();
}

class ScannerTest : public ::testing::Test {
  protected:
    ScannerTest() : engine(host), evaluator(engine) {
        OpenTestLibraries(engine, evaluator);
        evaluator.Attach(FunctionId::Count, CountingFunction);
        engine.PrepareRun(U"");
        callsOfCount = 0;
    }

    // Puts line under the cursor with the scan position after the command word.
    void Load(const std::string& line) {
        engine.SetScriptLines({FromUtf8(line)});
        // The line index counts from 0, cursor positions from 1: for INFO ab,cd the loop stops at
        // 5, the blank, which does not become part of the first parameter.
        engine.LoadCursorLine(0);
        int p = 1;
        while (p <= engine.Cursor().length && engine.Cursor().At(p) != U' ')
            ++p;
        engine.Cursor().position = p;
    }

    std::string Next() { return ToUtf8(engine.NextParameter()); }
    int Position() const { return engine.Cursor().position; }

    // Declaration order matters: the engine is built on the host and the evaluator on the engine.
    RecordingHost host{U"/tmp/demo.gvc"};
    ScriptEngine engine;
    FunctionEvaluator evaluator;
};

TEST_F(ScannerTest, ParameterEndsBehindItsCommaAndPastTheEnd) {
    Load("INFO ab,cd");
    EXPECT_EQ(Next(), "ab");
    EXPECT_EQ(Position(), 9);  // on the "c", one past the comma
    EXPECT_EQ(Next(), "cd");
    EXPECT_EQ(Position(), 11);  // one past the end
    EXPECT_EQ(Next(), "");
    EXPECT_EQ(Position(), 11);
}

TEST_F(ScannerTest, InsertedTextIsNeverScannedAgain) {
    engine.Slot(10) = U"a,\"b\"%B@LEN(x)";  // %A
    engine.Slot(11) = U"never";             // %B
    // Only the comma typed in this line ends the parameter; the one inserted with %A does not, nor
    // does the inserted %B turn into "never".
    Load("INFO %A,z");
    EXPECT_EQ(Next(), "a,\"b\"%B@LEN(x)");
    EXPECT_EQ(Next(), "z");
    EXPECT_EQ(engine.LastError().code, 0);
}

TEST_F(ScannerTest, CallResultsAreNeverScannedAgainAndScanGoesOnBehindTheCall) {
    // The quotes keep the comma and the parenthesis inside the one argument. The result %A,@LEN(
    // looks like a reference and a call but is copied as it is, and the x behind the call joins
    // it.
    Load("INFO @UPPER(\"%a,@len(\")x,y");
    EXPECT_EQ(Next(), "%A,@LEN(x");
    EXPECT_EQ(Next(), "y");
    EXPECT_EQ(engine.LastError().code, 0);
}

TEST_F(ScannerTest, UnreadParametersAreNeverExpanded) {
    Load("INFO x,@COUNT(1),@FOO(1)");
    EXPECT_EQ(Next(), "x");
    EXPECT_EQ(callsOfCount, 0);
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(Next(), "1");
    EXPECT_EQ(callsOfCount, 1);
}

TEST_F(ScannerTest, SurplusArgumentsStayInTheLineAsText) {
    // LEN takes ab and gives 2, and the scan goes on right behind the comma, so cd)! is plain
    // text. In the second line the first closing parenthesis ends the argument: a(b has length 3.
    Load("INFO @LEN(ab,cd)!");
    EXPECT_EQ(Next(), "2cd)!");
    Load("INFO @LEN(a(b)c)");
    EXPECT_EQ(Next(), "3c)");
}

TEST_F(ScannerTest, NestedCallWithEmptyResultLeavesTheOuterArgumentIntact) {
    Load("INFO [@LEN(@NOT(x))] [@LEN(a@NOT(x)b)]");
    EXPECT_EQ(Next(), "[0] [2]");
}

// Code 24 is a call left open after its argument, 8 a missing parenthesis, argument or name, 7 an
// unknown name, which a blank before the parenthesis also gives.
TEST_F(ScannerTest, ErrorsOfTheEvaluatorLeaveTheScanAtTheEnd) {
    struct Case {
        const char* line;
        int error;
    } cases[] = {
        {"INFO @LEN(abc", 24},  {"INFO @LEN(", 8},   {"INFO @LEN", 8}, {"INFO a@", 8},
        {"INFO @LEN (abc)", 7}, {"INFO @RED(x)", 7}, {"INFO @(x)", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine.ClearError();
        Load(c.line);
        Next();
        EXPECT_EQ(engine.LastError().code, c.error);
        EXPECT_GT(Position(), engine.Cursor().length);
    }
}

TEST_F(ScannerTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    std::string line = "INFO ";
    for (int i = 0; i < 20000; ++i)
        line += "@LEN(";
    line += "x";
    for (int i = 0; i < 20000; ++i)
        line += ")";
    Load(line);
    Next();
    EXPECT_EQ(engine.LastError().code, 10);
}

TEST_F(ScannerTest, LongLineFullOfReferencesExpandsCompletely) {
    engine.Slot(10) = U"";
    engine.Slot(11) = U"b";
    std::string line = "INFO ";
    // Each round adds one character: %A and the quoted pair are empty and %B is b, hence 200000 in
    // the result.
    for (int i = 0; i < 200000; ++i)
        line += "%A\"\"%B";
    Load(line);
    EXPECT_EQ(engine.NextParameter().size(), 200000u);
}

TEST_F(ScannerTest, SubcommandPositionAndGeometry) {
    // Positions count from 1, and a match inside a word counts: A is found at 4, within CLEAR. No
    // match gives 0 without an error, an empty word -1 with error 2.
    EXPECT_EQ(engine.SubcommandPosition(U"ap", "CLEARAPPENDSET"), 6);
    EXPECT_EQ(engine.SubcommandPosition(U"A", "CLEARAPPENDSET"), 4);
    EXPECT_EQ(engine.SubcommandPosition(U"x", "CLEARAPPENDSET"), 0);
    EXPECT_EQ(engine.LastError().code, 0);
    EXPECT_EQ(engine.SubcommandPosition(U"", "CLEARAPPENDSET"), -1);
    EXPECT_EQ(engine.LastError().code, 2);
    engine.ClearError();
    Load("WINDOW 10,,abc,$10");
    engine.ReadGeometry();
    // An omitted field reads as 0, a non-numeric one as -1, and $10 is hexadecimal.
    EXPECT_EQ(engine.Geometry(), (std::array<int32_t, 4>{10, 0, -1, 16}));
}

// Leading blanks are accepted, trailing ones are not; empty text is 0, but a lone blank is not a
// number. Hexadecimal may fill all 32 bits, so $FFFFFFFF is -1, while decimal outside the int32_t
// range is refused.
TEST_F(ScannerTest, IntegerRule) {
    struct Case {
        const char32_t* text;
        int32_t value;
    } cases[] = {
        {U"", 0},
        {U"  42", 42},
        {U"-7", -7},
        {U"+7", 7},
        {U"$FFFFFFFF", -1},
        {U"$10", 16},
        {U"$", kNonNumeric},
        {U"$123456789", kNonNumeric},
        {U"12x", kNonNumeric},
        {U"2147483647", 2147483647},
        {U"2147483648", kNonNumeric},
        {U"-2147483648", INT32_MIN},
        {U"1 ", kNonNumeric},
        {U" ", kNonNumeric},
        {U"-", kNonNumeric},
        {U"99999999999999999999", kNonNumeric},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.text));
        EXPECT_EQ(ToInteger(c.text), c.value);
    }
}

}  // namespace

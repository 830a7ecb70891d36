// SPDX-License-Identifier: MIT
// Guards base/script_text.cpp: the lines found in a script's bytes and decoded on first
// read must be exactly those of SplitLines over the decoded text, in whatever order they
// are read, and the label scan's test must agree with the decoded line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/script_text.h"

namespace {

// Built with their lengths: some hold a NUL.
const std::vector<std::string> kSamples = {
    "",
    "a",
    "a\n",
    "\n",
    "\r",
    "\r\n",
    "\n\n",
    "\n\r",
    "\r\r\n\n",
    "a\r\nb\nc\rd\n\re",
    "no end\r\nlast line\r",
    "a\r\rb\r\n",
    std::string("nul\0inside\nx\0", 13),
    "\xEF\xBB\xBF",
    "\xEF\xBB\xBFx\r\ny",
    "\xEF\xBB",                            // half a byte order mark: Windows-1252
    "x\n\xEF\xBB\xBFy",                    // a mark that does not lead stays
    "gr\xC3\xBC\xC3\x9F" "e\nline two",   // UTF-8
    "caf\xE9\r\nna\xEFve \x80\rlast",     // not UTF-8
    "\xC3\xA9 valid alone\n\xE9 not\n",   // the first line alone would be UTF-8
    "\xE2\x82\nhalf a sequence at a line end",
    "\xF0\x9F\x98\x80 smile\n\xE2\x82\xAC",
    "\xED\xA0\x80",  // a surrogate: not UTF-8
    "\xC0\x8A",      // an overlong LF: not UTF-8, and no line end
};

// The lines of script read in the given order, then compared in index order.
std::vector<Text> ReadInOrder(const ScriptText& script, bool backwards) {
    std::vector<Text> lines(script.size());
    for (size_t k = 0; k < script.size(); ++k) {
        const size_t i = backwards ? script.size() - 1 - k : k;
        lines[i] = script[i];
    }
    return lines;
}

TEST(ScriptTextTest, LinesOfBytesAreThoseOfTheDecodedText) {
    for (const std::string& sample : kSamples) {
        SCOPED_TRACE(testing::PrintToString(sample));
        const std::vector<Text> fileLines = SplitLines(DecodeFileText(sample));
        const std::vector<Text> utf8Lines = SplitLines(FromUtf8(sample));
        for (bool backwards : {false, true}) {
            const ScriptText file = ScriptText::FromFileBytes(sample);
            ASSERT_EQ(file.size(), fileLines.size());
            EXPECT_EQ(file.empty(), fileLines.empty());
            EXPECT_EQ(ReadInOrder(file, backwards), fileLines);
            EXPECT_EQ(file.Lines(), fileLines);
            const ScriptText utf8 = ScriptText::FromUtf8Text(sample);
            EXPECT_EQ(ReadInOrder(utf8, backwards), utf8Lines);
        }
    }
}

// A line valid on its own still reads as Windows-1252 when a later line is not UTF-8,
// even when it is the first line read; and a line reads the same every time, from the
// same Text.
TEST(ScriptTextTest, AFileThatIsNotUtf8ReadsAsWindows1252Throughout) {
    const ScriptText script = ScriptText::FromFileBytes("\xC3\xA9 first\r\nthen \xE9\r\n");
    const Text& first = script[0];
    EXPECT_EQ(first, U"\u00C3\u00A9 first");
    EXPECT_EQ(script[1], U"then \u00E9");
    EXPECT_EQ(&script[0], &first);
    EXPECT_EQ(ScriptText::FromFileBytes("\xC3\xA9 first\r\nthen ok")[0], U"\u00E9 first");
}

// A built program's lines are taken as they are: a CR or LF byte inside one does not
// split it, and each line falls back to Windows-1252 on its own, as FromUtf8 does.
TEST(ScriptTextTest, GivenLinesStayWhole) {
    const std::vector<std::string> lines = {"a\rb", "", "caf\xE9", "\xC3\xA9\n", ":label"};
    const ScriptText script = ScriptText::FromUtf8Lines(lines);
    ASSERT_EQ(script.size(), lines.size());
    for (size_t i = lines.size(); i-- > 0;)
        EXPECT_EQ(script[i], FromUtf8(lines[i])) << i;
    EXPECT_TRUE(ScriptText::FromUtf8Lines({"", ""}).size() == 2);
    EXPECT_TRUE(ScriptText::FromUtf8Lines({}).empty());
}

// The label scan tells "begins with ':' and goes on" from the bytes; it must agree with
// the decoded line for lines held as bytes and as Text alike.
TEST(ScriptTextTest, BeginsWithAndGoesOnAgreesWithTheDecodedLine) {
    const std::string bytes = ":a\n:\n :a\n\n:\xC3\xA9\n:\xE9\nx:\n::\n\xEF\xBB\xBF:b";
    const ScriptText file = ScriptText::FromFileBytes("\xEF\xBB\xBF" + bytes);
    const ScriptText utf8 = ScriptText::FromUtf8Text(bytes);
    const ScriptText texts(SplitLines(DecodeFileText(bytes)));
    for (const ScriptText* script : {&file, &utf8, &texts}) {
        ASSERT_EQ(script->size(), 9u);
        for (size_t i = 0; i < script->size(); ++i) {
            // Asked before the line is decoded, and again after.
            const bool scanned = script->BeginsWithAndGoesOn(i, ':');
            const Text& line = (*script)[i];
            EXPECT_EQ(scanned, line.size() >= 2 && line[0] == U':') << i;
            EXPECT_EQ(script->BeginsWithAndGoesOn(i, ':'), scanned) << i;
        }
    }
}

// A copy reads its lines for itself: the original may go, with the lines it decoded.
TEST(ScriptTextTest, ACopyOutlivesTheOriginal) {
    auto original = std::make_unique<ScriptText>(ScriptText::FromFileBytes("one\ntwo\nthree"));
    EXPECT_EQ((*original)[1], U"two");
    ScriptText copy = *original;
    ScriptText assigned;
    assigned = *original;
    ScriptText moved = std::move(*original);
    const Text& kept = moved[1];
    original.reset();
    EXPECT_EQ(copy[1], U"two");
    EXPECT_EQ(copy[2], U"three");
    EXPECT_EQ(assigned[0], U"one");
    EXPECT_EQ(kept, U"two");
    EXPECT_EQ(&moved[1], &kept);
}

}  // namespace

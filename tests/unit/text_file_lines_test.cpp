// SPDX-License-Identifier: MIT
// Guards functions/text_file_lines.cpp: the chunked decoder, and the reading of a file
// into UTF-8 lines that LOADFILE uses, must give exactly the lines of
// SplitLines(DecodeFileText(bytes)), however the bytes are cut into chunks.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "functions/list_items.h"
#include "functions/text_file_lines.h"
#include "test_files.h"

namespace {

std::vector<Text> Reference(std::string_view bytes) {
    return SplitLines(DecodeFileText(bytes));
}

// Feeds bytes in chunks cut at the given points; the Windows-1252 fallback is the
// caller's, as in LoadTextFileLines.
std::vector<Text> Chunked(std::string_view bytes, const std::vector<size_t>& cuts) {
    for (bool utf8 : {true, false}) {
        TextLineDecoder decoder(utf8);
        size_t at = 0;
        bool ok = true;
        for (size_t cut : cuts) {
            ok = ok && decoder.Feed(bytes.substr(at, cut - at));
            at = cut;
        }
        ok = ok && decoder.Feed(bytes.substr(at)) && decoder.Finish();
        if (ok) return decoder.TakeLines();
    }
    return {};
}

const char* const kSamples[] = {
    "",
    "a",
    "a\n",
    "\n",
    "\r",
    "\r\n",
    "\n\n",
    "\r\r\n\n",
    "a\r\nb\nc\rd\n\re",
    "\xEF\xBB\xBF",
    "\xEF\xBB\xBFx\r\ny",
    "\xEF\xBB",  // half a byte order mark: Windows-1252
    "gr\xC3\xBC\xC3\x9F"
    "e\nline two",
    "caf\xE9\r\nna\xEFve \x80\rlast",  // not UTF-8
    "ok\xC3\xBC\nthen \xC3(",          // valid at first, invalid later
    "\xF0\x9F\x98\x80 smile\n\xE2\x82\xAC",
    "\xED\xA0\x80",  // a surrogate: not UTF-8
    "\xC0\xAF",      // an overlong form: not UTF-8
    "eight ch"
    "ars and more ascii text on one line\r\n",
};

TEST(TextFileLinesTest, WholeBuffersMatchTheReference) {
    for (const char* sample : kSamples)
        EXPECT_EQ(DecodeTextFileLines(sample), Reference(sample)) << sample;
}

TEST(TextFileLinesTest, EveryOneAndTwoCutSplitMatchesTheReference) {
    for (const char* sample : kSamples) {
        const std::string bytes(sample);
        const std::vector<Text> expected = Reference(bytes);
        for (size_t i = 0; i <= bytes.size(); ++i) {
            EXPECT_EQ(Chunked(bytes, {i}), expected) << sample << " cut at " << i;
            for (size_t j = i; j <= bytes.size(); ++j)
                ASSERT_EQ(Chunked(bytes, {i, j}), expected)
                    << sample << " cut at " << i << "," << j;
        }
    }
}

TEST(TextFileLinesTest, RandomTextsInRandomChunksMatchTheReference) {
    const std::string alphabet[] = {"a",    "b", "\r",          "\n", "\xC3\xBC", "\xEF\xBB\xBF",
                                    "\x80", " ", "\xE2\x82\xAC"};
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int pieces = int(random() % 40);
        // Mostly valid UTF-8; one text in four gets a stray byte.
        for (int k = 0; k < pieces; ++k) {
            size_t which = random() % 9;
            if (which == 6 && round % 4 != 0) which = 0;
            bytes += alphabet[which];
        }
        std::vector<size_t> cuts;
        for (size_t at = 0; at < bytes.size();) {
            at += 1 + random() % 5;
            if (at < bytes.size()) cuts.push_back(at);
        }
        ASSERT_EQ(Chunked(bytes, cuts), Reference(bytes)) << "round " << round;
    }
}

TEST(TextFileLinesTest, LongLinesAreDecodedWhole) {
    std::string bytes(10000, 'x');
    bytes += "\xC3\xBC\n";
    bytes += std::string(5000, '\xE9');  // Windows-1252 after all
    const std::vector<Text> lines = DecodeTextFileLines(bytes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 10002u);  // read as Windows-1252: two characters for the ü
    EXPECT_EQ(lines[1], Text(5000, U'\u00E9'));
}

TEST(TextFileLinesTest, AppendUtf8EncodesEveryPlane) {
    std::string out;
    AppendUtf8(out, U"a\u00FC\u20AC\U0001F600");
    EXPECT_EQ(out, "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80");
    out.clear();
    AppendUtf8(out, Text(1, char32_t(0xD800)));
    EXPECT_EQ(out, "\xEF\xBF\xBD");
}

// LOADFILE's reading of a file into UTF-8 lines: the file is read whole and split as it
// is read, in parts of 1 MiB.
class LoadedLinesTest : public ::testing::Test {
  protected:
    // The lines LoadTextFileUtf8Lines gives for bytes, decoded; nothing when it refuses.
    std::optional<std::vector<Text>> Loaded(std::string_view bytes) {
        const std::string path = folder_.Path().string() + "/text.txt";
        WriteBytes(path, bytes);
        std::optional<Utf8Lines> lines = LoadTextFileUtf8Lines(path, uint64_t(1) << 30);
        if (!lines) return std::nullopt;
        std::vector<Text> decoded;
        for (const ItemSpan& span : lines->spans) {
            EXPECT_LE(span.offset + span.size, lines->bytes.size());
            decoded.emplace_back();
            ListItems::Decode(std::string_view(lines->bytes).substr(span.offset, span.size),
                              decoded.back());
        }
        return decoded;
    }

    TemporaryFolder folder_{"gvloaded"};
};

TEST_F(LoadedLinesTest, SamplesAndRandomTextsMatchTheReference) {
    for (const char* sample : kSamples)
        EXPECT_EQ(Loaded(sample), Reference(sample)) << sample;
    const std::string alphabet[] = {"a",
                                    "B",
                                    "\r",
                                    "\n",
                                    "\xC3\xBC",
                                    "\xEF\xBB\xBF",
                                    "\x80",
                                    "0123456789",
                                    "\xE2\x82\xAC",
                                    "\xF0\x9F\x98\x80"};
    std::mt19937 random(2026);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int pieces = int(random() % 60);
        for (int k = 0; k < pieces; ++k) {
            size_t which = random() % 10;
            if (which == 6 && round % 4 != 0) which = 0;
            bytes += alphabet[which];
        }
        ASSERT_EQ(Loaded(bytes), Reference(bytes)) << "round " << round;
    }
}

// Line breaks and sequences cut by the end of the first MiB read, a text that proves not
// to be UTF-8 or to hold a NUL only after it, and a last line without a line break.
TEST_F(LoadedLinesTest, TheEndOfAPartCutsNothing) {
    constexpr size_t kPart = size_t(1) << 20;
    const char* const across[] = {"\r\n",     "\r\r",         "\n\r",
                                  "\xC3\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                  "\xC3(",    "\xE2\x82"};
    for (const char* piece : across) {
        for (size_t before = 1; before <= 5; ++before) {
            std::string bytes = "first line\n" + std::string(kPart - 11 - before, 'x');
            bytes += piece;
            bytes += "tail\xC3\xBC\r\nlast";
            ASSERT_EQ(Loaded(bytes), Reference(bytes)) << piece << " " << before;
        }
    }
    std::string late = std::string(3 * kPart, 'y') + "\n\xE9t\xE9\n";
    EXPECT_EQ(Loaded(late), Reference(late));
    late[2 * kPart + 7] = '\0';
    EXPECT_EQ(Loaded(late), std::nullopt);
    EXPECT_EQ(Loaded(""), std::vector<Text>{});
}

}  // namespace

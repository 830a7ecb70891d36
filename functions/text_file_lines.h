// SPDX-License-Identifier: MIT
// Text files as lists of lines: decoding their bytes and encoding lines to write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "functions/list_items.h"

// Decodes the bytes of a text file, fed in chunks of any size, into its lines. The
// bytes are UTF-8 (or Windows-1252, see DecodeTextFileLines); a leading byte order mark
// is dropped. Lines end at CR LF, LF or a lone CR, also when a CR LF pair is split
// between two chunks; a final line break ends the last line rather than starting an
// empty one.
class TextLineDecoder {
  public:
    explicit TextLineDecoder(bool utf8) : utf8_(utf8) {}
    // Decodes the lines into lines as UTF-8 bytes instead (TakeLines stays empty).
    TextLineDecoder(bool utf8, Utf8Lines& lines) : utf8_(utf8), utf8Lines_(&lines) {}

    // Decodes every line the chunk completes. False at the first byte sequence that is
    // not valid UTF-8 (never for Windows-1252); the decoder is of no further use then.
    bool Feed(std::string_view chunk);
    // Ends the text: a last line without a line break is decoded too.
    bool Finish();
    // Room for about as many lines as a text of totalBytes holds, judged by the lines
    // decoded so far.
    void ReserveFor(uint64_t totalBytes, uint64_t bytesSoFar);
    std::vector<Text> TakeLines() { return std::move(lines_); }

  private:
    bool FeedText(std::string_view chunk);
    bool AddLine(const unsigned char* first, const unsigned char* last);

    bool utf8_;
    bool atStart_ = true;
    bool skipLineFeed_ = false;  // the last chunk ended in CR: a LF first is part of it
    std::string pending_;        // the start of a line that a later chunk completes
    std::vector<Text> lines_;
    Utf8Lines* utf8Lines_ = nullptr;
    std::vector<char32_t> scratch_;
};

// The lines of a whole text file: UTF-8 when all of it is valid UTF-8, else
// Windows-1252 throughout. The same as SplitLines(DecodeFileText(bytes)).
std::vector<Text> DecodeTextFileLines(std::string_view bytes);

// Loads the lines of the text file at path, reading it in chunks: nothing when the file
// cannot be read, holds a NUL byte (it is not text), is larger than limit bytes, or its
// lines do not fit in memory. Peak memory is the lines themselves plus one chunk.
std::optional<std::vector<Text>> LoadTextFileLines(const std::string& path, uint64_t limit);

// LoadTextFileLines with the lines as UTF-8 bytes, never decoded: a quarter of the memory
// for most text. A UTF-8 file is read whole into the bytes, its lines spans of it (the
// line breaks stay between them), so it takes its own size and a span per line; a
// Windows-1252 file is converted as it is read.
std::optional<Utf8Lines> LoadTextFileUtf8Lines(const std::string& path, uint64_t limit);

// Appends the UTF-8 form of text to out (a lone surrogate becomes U+FFFD).
void AppendUtf8(std::string& out, TextView text);

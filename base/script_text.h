// SPDX-License-Identifier: MIT
// A script's lines as the engine reads them: the file's bytes kept in one buffer with
// where each line lies, each line decoded to Text the first time something reads it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "base/zeroed_array.h"

// A script of a hundred thousand lines that jumps between a few of them decodes those few:
// loading it costs one pass over its bytes to find the line ends, and no Text per line.
// The lines are exactly those of SplitLines over the decoded text (see the factories), and
// a reference that operator[] gave stays valid as long as the ScriptText lives, whatever
// is read after it; moving the ScriptText keeps them valid too.
class ScriptText {
  public:
    ScriptText() = default;
    // A copy decodes its lines again as they are read.
    ScriptText(const ScriptText& other);
    ScriptText& operator=(const ScriptText& other);
    ScriptText(ScriptText&&) noexcept = default;
    ScriptText& operator=(ScriptText&&) noexcept = default;
    // Lines that are Text already (the environment's editor, tests).
    explicit ScriptText(std::vector<Text> lines);
    // The lines of a script file's bytes: SplitLines(DecodeFileText(bytes)), that is UTF-8
    // without a leading byte-order mark, or Windows-1252 throughout when the bytes are not
    // valid UTF-8; lines end at CR LF, LF or a lone CR.
    static ScriptText FromFileBytes(std::string bytes);
    // The lines of UTF-8 text: SplitLines(FromUtf8(bytes)).
    static ScriptText FromUtf8Text(std::string bytes);
    // One line for each element, each read by FromUtf8 (a line may hold any byte).
    static ScriptText FromUtf8Lines(const std::vector<std::string>& lines);

    size_t size() const { return fromBytes_ ? spans_.size() : lines_.size(); }
    bool empty() const { return size() == 0; }
    // Line index (below size()), decoded on first read.
    const Text& operator[](size_t index) const {
        if (!fromBytes_) return lines_[index];
        const Text* decoded = decodedOf_[index];
        return decoded != nullptr ? *decoded : Decode(index);
    }
    // True when line index begins with the ASCII character c and has at least one more
    // character, told without decoding the line.
    bool BeginsWithAndGoesOn(size_t index, char c) const {
        if (!fromBytes_) {
            const Text& line = lines_[index];
            return line.size() >= 2 && line[0] == char32_t(static_cast<unsigned char>(c));
        }
        // An ASCII character is one byte in either encoding, so one more byte is one
        // more character.
        const Span& span = spans_[index];
        return span.end - span.begin >= 2 && bytes_[span.begin] == c;
    }
    // Every line, decoded.
    std::vector<Text> Lines() const;

  private:
    struct Span {
        uint32_t begin = 0;
        uint32_t end = 0;
    };
    enum class Encoding : uint8_t { Utf8, FileText };

    static ScriptText Split(std::string bytes, size_t begin, Encoding encoding);
    std::string_view BytesOf(size_t index) const {
        return std::string_view(bytes_).substr(spans_[index].begin,
                                               spans_[index].end - spans_[index].begin);
    }
    [[gnu::noinline]] const Text& Decode(size_t index) const;
    void DecodeInto(std::string_view bytes, Text& out) const;
    bool ReadsAsWindows1252() const;

    // The bytes, with the lines' spans in them, unless the lines are held as Text.
    bool fromBytes_ = false;
    std::string bytes_;
    std::vector<Span> spans_;
    Encoding encoding_ = Encoding::Utf8;
    // For FileText: whether the bytes after the byte-order mark are valid UTF-8 (-1 until
    // a line with a byte above 127 asks; ASCII reads alike either way).
    mutable int8_t validUtf8_ = -1;
    size_t textBegin_ = 0;
    // The lines decoded so far, in the order they were read; a deque keeps them in place.
    // Made at the first decoded line, so that moving a ScriptText allocates nothing.
    mutable std::unique_ptr<std::deque<Text>> decoded_;
    // Each line's Text in decoded_, null until it is decoded.
    mutable ZeroedArray<const Text*> decodedOf_;
    // The lines when they were given as Text.
    std::vector<Text> lines_;
};

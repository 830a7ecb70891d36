// SPDX-License-Identifier: MIT
// ScriptText: finding a script's line ends in its bytes, and decoding a line when it is read.
#include "base/script_text.h"

#include <cstdint>
#include <cstring>

#include "platform/unicode.h"

ScriptText::ScriptText(std::vector<Text> lines) : lines_(std::move(lines)) {}

ScriptText::ScriptText(const ScriptText& other)
    : fromBytes_(other.fromBytes_),
      bytes_(other.bytes_),
      spans_(other.spans_),
      encoding_(other.encoding_),
      validUtf8_(other.validUtf8_),
      textBegin_(other.textBegin_),
      decodedOf_(other.fromBytes_ ? other.spans_.size() : 0),
      lines_(other.lines_) {}

ScriptText& ScriptText::operator=(const ScriptText& other) {
    if (this != &other) *this = ScriptText(other);
    return *this;
}

ScriptText ScriptText::FromFileBytes(std::string bytes) {
    const size_t begin = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return Split(std::move(bytes), begin, Encoding::FileText);
}

ScriptText ScriptText::FromUtf8Text(std::string bytes) {
    return Split(std::move(bytes), 0, Encoding::Utf8);
}

ScriptText ScriptText::FromUtf8Lines(const std::vector<std::string>& lines) {
    size_t total = 0;
    for (const std::string& line : lines)
        total += line.size();
    if (total > UINT32_MAX) {
        std::vector<Text> decoded;
        decoded.reserve(lines.size());
        for (const std::string& line : lines)
            decoded.push_back(FromUtf8(line));
        return ScriptText(std::move(decoded));
    }
    ScriptText script;
    script.fromBytes_ = true;
    script.encoding_ = Encoding::Utf8;
    script.bytes_.reserve(total);
    script.spans_.reserve(lines.size());
    for (const std::string& line : lines) {
        const auto begin = uint32_t(script.bytes_.size());
        script.bytes_ += line;
        script.spans_.push_back({begin, uint32_t(script.bytes_.size())});
    }
    script.decodedOf_.Reset(script.spans_.size());
    return script;
}

ScriptText ScriptText::Split(std::string bytes, size_t begin, Encoding encoding) {
    if (bytes.size() > UINT32_MAX) {
        // Spans count bytes in 32 bits; a text this large is held as Text.
        const std::string_view text = std::string_view(bytes).substr(begin);
        return ScriptText(
            SplitLines(encoding == Encoding::FileText ? DecodeFileText(text) : FromUtf8(text)));
    }
    ScriptText script;
    script.fromBytes_ = true;
    script.encoding_ = encoding;
    script.textBegin_ = begin;
    const char* const d = bytes.data();
    const size_t n = bytes.size();
    const bool hasCr = std::memchr(d + begin, '\r', n - begin) != nullptr;
    std::vector<Span>& spans = script.spans_;
    // Room for a line every 8 bytes: what typical lines leave unused is never touched.
    spans.reserve((n - begin) / 8 + 1);
    auto add = [&spans](size_t from, size_t to) {
        spans.push_back({uint32_t(from), uint32_t(to)});
    };
    // memchr finds each line end in a few instructions per line; the lines of a file
    // without CR are found by it alone.
    size_t start = begin;
    while (start < n) {
        const void* lfAt = std::memchr(d + start, '\n', n - start);
        const size_t lf = lfAt != nullptr ? size_t(static_cast<const char*>(lfAt) - d) : n;
        bool crLf = false;
        if (hasCr) {
            // A CR before the LF ends a line of its own, unless it is the CR of CR LF.
            while (const void* crAt = std::memchr(d + start, '\r', lf - start)) {
                const size_t cr = size_t(static_cast<const char*>(crAt) - d);
                add(start, cr);
                start = cr + 1;
                if (start == lf && lf < n) {
                    crLf = true;
                    break;
                }
            }
        }
        // A last line without a line end counts when it is not empty.
        if (!crLf && (lf < n || start < lf)) add(start, lf);
        start = lf + 1;
    }
    script.bytes_ = std::move(bytes);
    script.decodedOf_.Reset(spans.size());
    return script;
}

bool ScriptText::ReadsAsWindows1252() const {
    if (validUtf8_ < 0)
        validUtf8_ = platform::IsValidUtf8(std::string_view(bytes_).substr(textBegin_)) ? 1 : 0;
    return validUtf8_ == 0;
}

void ScriptText::DecodeInto(std::string_view bytes, Text& out) const {
    out.reserve(bytes.size());
    size_t i = 0;
    for (; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x80) break;
        out.push_back(char32_t(b));
    }
    if (i == bytes.size()) return;
    if (encoding_ == Encoding::FileText && ReadsAsWindows1252()) {
        for (; i < bytes.size(); ++i)
            out.push_back(platform::Windows1252Char(static_cast<unsigned char>(bytes[i])));
        return;
    }
    // An invalid sequence is read as Windows-1252, byte by byte.
    AppendFromUtf8(out, bytes.substr(i));
}

const Text& ScriptText::Decode(size_t index) const {
    if (!decoded_) decoded_ = std::make_unique<std::deque<Text>>();
    Text& text = decoded_->emplace_back();
    DecodeInto(BytesOf(index), text);
    decodedOf_[index] = &text;
    return text;
}

std::vector<Text> ScriptText::Lines() const {
    std::vector<Text> lines;
    lines.reserve(size());
    for (size_t i = 0; i < size(); ++i)
        lines.push_back((*this)[i]);
    return lines;
}

// Decoding text files into lines chunk by chunk, and encoding lines as UTF-8.
#include "functions/text_file_lines.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/file_system.h"

namespace {

// The characters of the bytes 0x80 to 0xFF in Windows-1252, taken from the text
// module's own decoding of stray bytes.
const std::array<char32_t, 128>& Windows1252High() {
    static const std::array<char32_t, 128> table = [] {
        std::array<char32_t, 128> t{};
        for (int b = 0x80; b <= 0xFF; ++b)
            t[size_t(b - 0x80)] = FromUtf8(std::string(1, char(b)))[0];
        return t;
    }();
    return table;
}

// Decodes the UTF-8 bytes [p, end) into out, which has room for end - p characters.
// Gives the number of characters, or -1 at the first invalid sequence.
ptrdiff_t DecodeUtf8Line(const unsigned char* p, const unsigned char* end, char32_t* out) {
    char32_t* const start = out;
    while (p < end) {
        // Eight ASCII bytes at a time.
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                for (int k = 0; k < 8; ++k)
                    out[k] = p[k];
                out += 8;
                p += 8;
                continue;
            }
        }
        const unsigned char b0 = *p;
        if (b0 < 0x80) {
            *out++ = b0;
            ++p;
            continue;
        }
        ptrdiff_t length;
        char32_t cp;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            length = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            length = 3;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            length = 4;
            cp = b0 & 0x07;
        } else {
            return -1;
        }
        if (end - p < length) return -1;
        for (ptrdiff_t k = 1; k < length; ++k) {
            if ((p[k] & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        *out++ = cp;
        p += length;
    }
    return out - start;
}

ptrdiff_t DecodeWindows1252Line(const unsigned char* p, const unsigned char* end, char32_t* out) {
    const auto& high = Windows1252High();
    char32_t* const start = out;
    for (; p < end; ++p)
        *out++ = *p < 0x80 ? char32_t(*p) : high[*p - 0x80];
    return out - start;
}

constexpr size_t kScratchLimit = 4096;

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The first CR or LF in [p, end), or end.
const unsigned char* LineBreak(const unsigned char* p, const unsigned char* end) {
    const auto* lf = static_cast<const unsigned char*>(std::memchr(p, '\n', size_t(end - p)));
    const unsigned char* limit = lf != nullptr ? lf : end;
    const auto* cr = static_cast<const unsigned char*>(std::memchr(p, '\r', size_t(limit - p)));
    return cr != nullptr ? cr : limit;
}

}  // namespace

bool TextLineDecoder::AddLine(const unsigned char* first, const unsigned char* last) {
    const size_t length = size_t(last - first);
    const auto decode = utf8_ ? DecodeUtf8Line : DecodeWindows1252Line;
    if (length <= kScratchLimit) {
        // Short lines are decoded into a reused buffer and copied out at their size.
        if (scratch_.size() < kScratchLimit) scratch_.resize(kScratchLimit);
        const ptrdiff_t count = decode(first, last, scratch_.data());
        if (count < 0) return false;
        lines_.emplace_back(scratch_.data(), size_t(count));
        return true;
    }
    // A long line is decoded in place, so that it never exists twice.
    Text line(length, U'\0');
    const ptrdiff_t count = decode(first, last, line.data());
    if (count < 0) return false;
    line.resize(size_t(count));
    if (size_t(count) < length - length / 4) line.shrink_to_fit();
    lines_.push_back(std::move(line));
    return true;
}

bool TextLineDecoder::Feed(std::string_view chunk) {
    if (!atStart_) return FeedText(chunk);
    // The byte order mark may itself arrive in pieces: the first three bytes are
    // gathered before anything is decoded.
    if (pending_.size() + chunk.size() < 3) {
        pending_ += chunk;
        return true;
    }
    atStart_ = false;
    std::string text = std::move(pending_);
    pending_.clear();
    text += chunk;
    std::string_view view(text);
    if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    return FeedText(view);
}

// A line that the previous chunk left open is completed first. The position of the
// next LF is kept while the chunk is split, so a text of lone CRs costs no more than
// one of LFs.
bool TextLineDecoder::FeedText(std::string_view chunk) {
    const unsigned char* p = Bytes(chunk);
    const unsigned char* const end = p + chunk.size();
    if (p == end) return true;
    if (skipLineFeed_) {
        skipLineFeed_ = false;
        if (*p == '\n') ++p;
    }
    // Steps over the line break at p.
    auto stepOverBreak = [&]() {
        if (*p++ != '\r') return;
        if (p == end)
            skipLineFeed_ = true;
        else if (*p == '\n')
            ++p;
    };
    if (!pending_.empty() && p < end) {
        const unsigned char* lineEnd = LineBreak(p, end);
        pending_.append(reinterpret_cast<const char*>(p), size_t(lineEnd - p));
        if (lineEnd == end) return true;
        if (!AddLine(Bytes(pending_), Bytes(pending_) + pending_.size())) return false;
        pending_.clear();
        p = lineEnd;
        stepOverBreak();
    }
    const unsigned char* nextLf = nullptr;
    while (p < end) {
        if (nextLf == nullptr || nextLf < p) {
            nextLf = static_cast<const unsigned char*>(std::memchr(p, '\n', size_t(end - p)));
            if (nextLf == nullptr) nextLf = end;
        }
        const auto* cr =
            static_cast<const unsigned char*>(std::memchr(p, '\r', size_t(nextLf - p)));
        const unsigned char* lineEnd = cr != nullptr ? cr : nextLf;
        if (lineEnd == end) {
            // No line break yet: the line goes on in the next chunk.
            pending_.assign(reinterpret_cast<const char*>(p), size_t(end - p));
            return true;
        }
        if (!AddLine(p, lineEnd)) return false;
        p = lineEnd;
        stepOverBreak();
    }
    return true;
}

bool TextLineDecoder::Finish() {
    if (atStart_) {
        atStart_ = false;
        std::string text = std::move(pending_);
        pending_.clear();
        if (!FeedText(text)) return false;
    }
    if (pending_.empty()) return true;
    const bool ok = AddLine(Bytes(pending_), Bytes(pending_) + pending_.size());
    pending_.clear();
    return ok;
}

void TextLineDecoder::ReserveFor(uint64_t totalBytes, uint64_t bytesSoFar) {
    if (lines_.empty() || bytesSoFar == 0 || totalBytes <= bytesSoFar) return;
    const double estimate =
        double(lines_.size()) * double(totalBytes) / double(bytesSoFar) * 1.05 + 16;
    lines_.reserve(size_t(std::min(estimate, double(totalBytes) + 1)));
}

std::vector<Text> DecodeTextFileLines(std::string_view bytes) {
    // Decoding as UTF-8 also proves the text is UTF-8; at the first invalid sequence the
    // whole text is decoded again as Windows-1252.
    TextLineDecoder utf8(true);
    if (utf8.Feed(bytes) && utf8.Finish()) return utf8.TakeLines();
    TextLineDecoder windows1252(false);
    windows1252.Feed(bytes);
    windows1252.Finish();
    return windows1252.TakeLines();
}

std::optional<std::vector<Text>> LoadTextFileLines(const std::string& path, uint64_t limit) {
    platform::TextFileReader reader;
    if (!reader.Open(path, limit)) return std::nullopt;
    try {
        for (bool utf8 : {true, false}) {
            TextLineDecoder decoder(utf8);
            uint64_t seen = 0;
            bool valid = true;
            for (;;) {
                std::optional<std::string_view> chunk = reader.Next();
                if (!chunk) return std::nullopt;
                if (chunk->empty()) break;
                if (!decoder.Feed(*chunk)) {
                    valid = false;
                    break;
                }
                if (seen == 0) decoder.ReserveFor(reader.Size(), chunk->size());
                seen += chunk->size();
            }
            if (valid && decoder.Finish()) return decoder.TakeLines();
            // Not UTF-8 after all: the whole file again, as Windows-1252.
            if (!reader.Rewind()) return std::nullopt;
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    return std::nullopt;
}

void AppendUtf8(std::string& out, TextView text) {
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000 || c > 0x10FFFF) {
            if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
}

// SPDX-License-Identifier: MIT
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
#include "platform/unicode.h"

namespace {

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
        char32_t cp;
        const ptrdiff_t length = ptrdiff_t(platform::DecodeUtf8Sequence(
            std::string_view(reinterpret_cast<const char*>(p), size_t(end - p)), 0, cp));
        if (length == 0) return -1;
        *out++ = cp;
        p += length;
    }
    return out - start;
}

ptrdiff_t DecodeWindows1252Line(const unsigned char* p, const unsigned char* end, char32_t* out) {
    char32_t* const start = out;
    for (; p < end; ++p)
        *out++ = platform::Windows1252Char(*p);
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
    if (utf8Lines_ != nullptr) {
        std::string& bytes = utf8Lines_->bytes;
        const uint64_t offset = bytes.size();
        const std::string_view line(reinterpret_cast<const char*>(first), length);
        if (utf8_) {
            if (!platform::IsValidUtf8(line)) return false;
            bytes.append(line);
        } else {
            for (unsigned char b : line)
                platform::AppendUtf8(bytes, platform::Windows1252Char(b));
        }
        utf8Lines_->spans.push_back({offset, uint32_t(bytes.size() - offset)});
        return true;
    }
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

std::optional<Utf8Lines> LoadTextFileUtf8Lines(const std::string& path, uint64_t limit) {
    platform::TextFileReader reader;
    if (!reader.Open(path, limit)) return std::nullopt;
    try {
        for (bool utf8 : {true, false}) {
            Utf8Lines lines;
            TextLineDecoder decoder(utf8, lines);
            bool valid = true;
            uint64_t seen = 0;
            for (;;) {
                std::optional<std::string_view> chunk = reader.Next();
                if (!chunk) return std::nullopt;
                if (chunk->empty()) break;
                if (!decoder.Feed(*chunk)) {
                    valid = false;
                    break;
                }
                // Room for the whole file once its first chunk has proved to be text: most
                // files are UTF-8 and keep their size, and hold lines as the first does.
                if (seen == 0 && reader.Size() > chunk->size()) {
                    lines.bytes.reserve(size_t(reader.Size()));
                    lines.spans.reserve(size_t(double(lines.spans.size()) * double(reader.Size()) /
                                               double(chunk->size()) * 1.05) +
                                        16);
                }
                seen += chunk->size();
            }
            if (valid && decoder.Finish()) return lines;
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
    for (char32_t c : text)
        platform::AppendUtf8(out, c);
}

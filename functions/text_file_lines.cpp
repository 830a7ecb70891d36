// SPDX-License-Identifier: MIT
// Decoding text files into lines chunk by chunk, and encoding lines as UTF-8.
#include "functions/text_file_lines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The length of the valid UTF-8 sequence at p, a byte of 0x80 or above; 0 when none
// starts there.
size_t Utf8SequenceAt(const unsigned char* p, const unsigned char* end) {
    // Two bytes, most letters of the languages written in Latin letters, checked here.
    if (p[0] >= 0xC2 && p[0] <= 0xDF) return end - p >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    char32_t cp;
    return platform::DecodeUtf8Sequence(
        std::string_view(reinterpret_cast<const char*>(p), size_t(end - p)), 0, cp);
}

// A mask with the high bit of each byte of word that is a LF, a CR or above 0x7F; the
// lowest one set marks the first such byte (bits above it may be set for others).
uint64_t SpecialBytes(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    const uint64_t lf = word ^ (kOnes * '\n'), cr = word ^ (kOnes * '\r');
    return (word | ((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh;
}

// The first LF, CR or byte above 0x7F at or after p, found sixteen or eight bytes at a
// time; where fewer than eight bytes are left before it, the first of them.
const unsigned char* SkipPlainBytes(const unsigned char* p, const unsigned char* end) {
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr));
        // The high bit of a byte above 0x7F, or of a line break's 0xFF.
        if (const int special = _mm_movemask_epi8(_mm_or_si128(breaks, bytes)); special != 0)
            return p + std::countr_zero(unsigned(special));
    }
#endif
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (const uint64_t special = SpecialBytes(word); special != 0)
            return p + std::countr_zero(special) / 8;
    }
    return p;
}

// Splits the UTF-8 text of a file into lines as TextLineDecoder does, proving it valid
// on the way, while the file is read into one buffer: each part is split while it is
// still in the cache, and the lines are spans of the buffer, never copied. The line
// breaks and a byte order mark stay in the buffer, unused.
class Utf8LineSplitter {
  public:
    explicit Utf8LineSplitter(std::vector<ItemSpan>& spans) : spans_(spans) {}

    // Splits what bytes holds so far; the last few bytes wait for the rest unless last
    // says there is none. False at the first byte sequence that is not valid UTF-8.
    bool Split(std::string_view bytes, bool last) {
        const auto* base = Bytes(bytes);
        const unsigned char* const end = base + bytes.size();
        if (!started_) {
            if (!last && bytes.size() < 3) return true;
            started_ = true;
            if (bytes.substr(0, 3) == "\xEF\xBB\xBF") next_ = line_ = 3;
        }
        const unsigned char* p = base + next_;
        const unsigned char* line = base + line_;
        // A sequence or a CR LF may go on past the end of what has been read.
        const unsigned char* const stop = last ? end : end - std::min<ptrdiff_t>(end - p, 4);
        bool valid = true;
        while (p < stop) {
            p = SkipPlainBytes(p, end);
            if (p >= stop) break;
            const unsigned char b = *p;
            if (b == '\n' || b == '\r') {
                spans_.push_back({uint64_t(line - base), uint32_t(p - line)});
                ++p;
                if (b == '\r' && p < end && *p == '\n') ++p;
                line = p;
            } else if (b < 0x80) {
                ++p;
            } else if (const size_t length = Utf8SequenceAt(p, end); length != 0) {
                p += length;
            } else {
                valid = false;
                break;
            }
        }
        if (valid && last && line < end)
            spans_.push_back({uint64_t(line - base), uint32_t(end - line)});
        next_ = size_t(p - base);
        line_ = size_t(line - base);
        return valid;
    }

  private:
    std::vector<ItemSpan>& spans_;
    size_t next_ = 0;  // where splitting goes on
    size_t line_ = 0;  // where the line being split starts
    bool started_ = false;
};

enum class LoadResult : uint8_t { Loaded, NotUtf8, Refused };

// Reads the whole file into lines.bytes and splits it as UTF-8.
LoadResult LoadUtf8Lines(platform::TextFileReader& reader, Utf8Lines& lines) {
    constexpr size_t kFirstPart = size_t(1) << 20;
    lines.bytes.reserve(size_t(std::min<uint64_t>(reader.Size(), kFirstPart)) + 64);
    Utf8LineSplitter splitter(lines.spans);
    for (bool first = true;; first = false) {
        const std::optional<size_t> got = reader.NextInto(lines.bytes);
        if (!got) return LoadResult::Refused;
        const bool last = *got == 0;
        if (!splitter.Split(lines.bytes, last)) return LoadResult::NotUtf8;
        if (last) return LoadResult::Loaded;
        // Room for the whole file once its first part has proved to be text, so that the
        // rest is read where it stays; and for its lines, judged by those of the first part.
        if (first && reader.Size() > lines.bytes.size()) {
            lines.bytes.reserve(size_t(reader.Size()) + 64);
            lines.spans.reserve(size_t(double(lines.spans.size()) * double(reader.Size()) /
                                       double(lines.bytes.size()) * 1.05) +
                                16);
        }
    }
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
        {
            Utf8Lines lines;
            switch (LoadUtf8Lines(reader, lines)) {
                case LoadResult::Loaded:
                    return lines;
                case LoadResult::Refused:
                    return std::nullopt;
                case LoadResult::NotUtf8:
                    break;
            }
        }
        // Not UTF-8 after all: the whole file again, as Windows-1252.
        if (!reader.Rewind()) return std::nullopt;
        Utf8Lines lines;
        TextLineDecoder decoder(false, lines);
        for (bool first = true;; first = false) {
            std::optional<std::string_view> chunk = reader.Next();
            if (!chunk) return std::nullopt;
            if (chunk->empty()) break;
            decoder.Feed(*chunk);
            // Room for the whole file, judged by its first chunk.
            if (first && reader.Size() > chunk->size()) {
                lines.bytes.reserve(size_t(reader.Size()));
                lines.spans.reserve(size_t(double(lines.spans.size()) * double(reader.Size()) /
                                           double(chunk->size()) * 1.05) +
                                    16);
            }
        }
        decoder.Finish();
        return lines;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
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

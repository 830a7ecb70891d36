// SPDX-License-Identifier: MIT
// The script trailer: building the block, ScrambleBlock, and the distrustful reader.
#include "exebuilder/script_trailer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// The scrambler's constants, shared by every builder and reader through this file.
constexpr unsigned char kScrambleStartKey = 0x6B;
constexpr unsigned char kScrambleThreshold = 0xB4;
constexpr unsigned char kScrambleLowStep = 0x25;
constexpr unsigned char kScrambleHighStep = 0x53;

// Puts the number together byte by byte, so the result depends neither on the alignment of p nor
// on the byte order of the machine.
uint32_t Little32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendLittle32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((value >> shift) & 0xFF));
}

// Both records of the trailer have this 16-byte form: tag, value and eight zero bytes. The readers
// insist on the zeros, so the padding cannot be put to another use without changing them too.
void AppendRecord(std::string& out, uint32_t tag, uint32_t value) {
    AppendLittle32(out, tag);
    AppendLittle32(out, value);
    out.append(8, '\0');
}

bool AllZero(const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

// The parameter is unsigned on purpose: as a signed char, bytes from 0x80 up, such as those of
// UTF-8 text, would be negative and count as trimmable.
bool IsTrimmed(unsigned char c) {
    return c <= ' ' || c == 0x7F;
}

// T of a closing record, or 0 when the 16 bytes are none.
uint32_t ClosingLength(const unsigned char* record) {
    // Zero can stand for "no record" because a real T covers at least the two records, 32 bytes.
    if (Little32(record) != kClosingRecordTag || !AllZero(record + 8, 8)) return 0;
    return Little32(record + 4);
}

// Checks a closing record's T against the file size; kNone when T fits.
TrailerFault CheckClosingLength(uint32_t total, uint64_t fileSize) {
    // The lower limit is a trailer with an empty block. The upper limit keeps "file size minus T"
    // from wrapping below zero in the callers, and bounds the memory they allocate for the tail.
    if (total < 2 * kTrailerRecordSize || total > fileSize) return TrailerFault::kLengthOutsideFile;
    return TrailerFault::kNone;
}

// Splits the unscrambled block (its last byte a zero) into its entries.
std::vector<std::string> EntriesOf(const unsigned char* block, size_t n) {
    // Each zero byte closes one entry, so "a", 0, 0, "b", 0 gives "a", "" and "b", and an empty
    // block gives no entries. Bytes after the last zero would be dropped, which is why DecodeTail
    // first checks that the block ends in one.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        if (block[i] != 0) continue;
        lines.emplace_back(reinterpret_cast<const char*>(block + start), i - start);
        start = i + 1;
    }
    return lines;
}

// Decodes T bytes that end the file: header record, block, closing record.
TrailerFault DecodeTail(unsigned char* tail, uint32_t total, uint64_t fileSize,
                        PackagedScript& script) {
    // The callers have already checked the closing record and T, so only the header record and the
    // block remain. The block is unscrambled in place, so tail must be a private copy. The script
    // is filled in only after every check has passed.
    if (Little32(tail) != kScriptHeaderTag || !AllZero(tail + 8, 8))
        return TrailerFault::kNoHeaderRecord;
    const uint32_t n = Little32(tail + 4);
    // The sum is made in 64 bits; in 32 bits a block length near the maximum could wrap round and
    // match a small T.
    if (uint64_t(n) + 2 * kTrailerRecordSize != total) return TrailerFault::kBlockLengthMismatch;
    unsigned char* block = tail + kTrailerRecordSize;
    ScrambleBlock(block, n);
    if (n > 0 && block[n - 1] != 0) return TrailerFault::kUnterminatedBlock;
    script.lines = EntriesOf(block, n);
    script.baseImageSize = fileSize - total;
    return TrailerFault::kNone;
}

}  // namespace

// The key sequence depends only on the position, never on the data, so a second call undoes the
// first, and both builder and reader use this one function. Byte 0 is left as it is, and a block
// of one byte or none does not change. The key starts 0x6B, 0x90, 0xB5; as 0xB5 is above the
// threshold, the larger step follows and wraps to 0x08.
void ScrambleBlock(unsigned char* data, size_t n) {
    unsigned char key = kScrambleStartKey;
    for (size_t i = 1; i < n; ++i) {
        data[i] ^= key;
        key = (unsigned char)(key +
                              (key <= kScrambleThreshold ? kScrambleLowStep : kScrambleHighStep));
    }
}

// Turns every line into exactly one zero-terminated entry. Comments and blank lines become empty
// entries instead of vanishing, so entry numbers still match the script's line numbers: "  beep "
// and "REM x" give "beep", 0, 0.
std::string BuildScriptBlock(const std::vector<std::string>& lines) {
    std::string block;
    for (const std::string& line : lines) {
        size_t begin = 0;
        size_t end = line.size();
        while (begin < end && IsTrimmed((unsigned char)line[begin]))
            ++begin;
        while (end > begin && IsTrimmed((unsigned char)line[end - 1]))
            --end;
        const std::string_view text(line.data() + begin, end - begin);
        // Setting bit 0x20 folds ASCII capitals to small letters, so "REM" and "Rem" match too.
        const bool comment = text.size() >= 3 && (text[0] | 0x20) == 'r' &&
                             (text[1] | 0x20) == 'e' && (text[2] | 0x20) == 'm';
        if (!comment)
            for (char c : text)
                if (c != '\0') block.push_back(c);
        block.push_back('\0');
    }
    return block;
}

// The block is taken by value because it is scrambled in place. The closing value counts both
// records as well: a block of 10 bytes gives n = 10 in the header and T = 42 at the end, the
// relation that DecodeTail checks.
std::string ScriptTrailer(std::string block) {
    const auto n = uint32_t(block.size());
    ScrambleBlock(reinterpret_cast<unsigned char*>(block.data()), block.size());
    std::string trailer;
    trailer.reserve(block.size() + 2 * kTrailerRecordSize);
    AppendRecord(trailer, kScriptHeaderTag, n);
    trailer += block;
    AppendRecord(trailer, kClosingRecordTag, n + uint32_t(2 * kTrailerRecordSize));
    return trailer;
}

std::string TrailerFaultText(TrailerFault fault) {
    switch (fault) {
        case TrailerFault::kNone:
            return "a packaged script";
        case TrailerFault::kUnreadable:
            return "the file cannot be read";
        case TrailerFault::kNoClosingRecord:
            return "the last 16 bytes are not a closing record";
        case TrailerFault::kLengthOutsideFile:
            return "the closing record's length does not fit the file";
        case TrailerFault::kNoHeaderRecord:
            return "there is no script header record where the closing record points";
        case TrailerFault::kBlockLengthMismatch:
            return "the script header's block length does not match the closing record";
        case TrailerFault::kUnterminatedBlock:
            return "the script block has no terminating zero";
    }
    return "unknown fault";
}

TrailerFault DecodeScriptTrailer(const unsigned char* file, size_t size, PackagedScript& script) {
    if (file == nullptr || size < kTrailerRecordSize) return TrailerFault::kNoClosingRecord;
    const unsigned char* closing = file + size - kTrailerRecordSize;
    if (Little32(closing) != kClosingRecordTag || !AllZero(closing + 8, 8))
        return TrailerFault::kNoClosingRecord;
    const uint32_t total = Little32(closing + 4);
    if (TrailerFault fault = CheckClosingLength(total, size); fault != TrailerFault::kNone)
        return fault;
    // The tail is copied because decoding rewrites the block, and the caller's bytes are const.
    std::string tail(reinterpret_cast<const char*>(file + size - total), total);
    return DecodeTail(reinterpret_cast<unsigned char*>(tail.data()), total, size, script);
}

// Does the same as DecodeScriptTrailer for an open file, reading just the last record and then the
// T bytes it announces, so a large program in front of the trailer is never loaded. Failed reads
// are reported as kUnreadable, apart from files that merely lack a trailer.
TrailerFault ReadScriptTrailer(int fd, PackagedScript& script) {
    const int64_t size = FileSizeOf(fd);
    if (size < 0) return TrailerFault::kUnreadable;
    if (size < int64_t(kTrailerRecordSize)) return TrailerFault::kNoClosingRecord;
    unsigned char closing[kTrailerRecordSize];
    if (!ReadExactlyAt(fd, uint64_t(size) - kTrailerRecordSize, closing, sizeof closing))
        return TrailerFault::kUnreadable;
    if (Little32(closing) != kClosingRecordTag || !AllZero(closing + 8, 8))
        return TrailerFault::kNoClosingRecord;
    const uint32_t total = Little32(closing + 4);
    if (TrailerFault fault = CheckClosingLength(total, uint64_t(size));
        fault != TrailerFault::kNone)
        return fault;
    std::string tail(total, '\0');
    if (!ReadExactlyAt(fd, uint64_t(size) - total, tail.data(), total))
        return TrailerFault::kUnreadable;
    return DecodeTail(reinterpret_cast<unsigned char*>(tail.data()), total, uint64_t(size), script);
}

// A quick test of the last 16 bytes alone: true does not promise that the header record or the
// block will decode. A size of -1 from FileSizeOf also fails the first comparison.
bool HasClosingRecord(int fd) {
    const int64_t size = FileSizeOf(fd);
    if (size < int64_t(kTrailerRecordSize)) return false;
    unsigned char closing[kTrailerRecordSize];
    if (!ReadExactlyAt(fd, uint64_t(size) - kTrailerRecordSize, closing, sizeof closing))
        return false;
    const uint32_t total = ClosingLength(closing);
    return total != 0 && CheckClosingLength(total, uint64_t(size)) == TrailerFault::kNone;
}

// The literal is split because a hex escape takes in every hex digit that follows, and the E of
// ELF is one.
bool HasElfMagic(int fd) {
    unsigned char magic[4];
    return ReadExactlyAt(fd, 0, magic, sizeof magic) && std::memcmp(magic,
                                                                    "\x7F"
                                                                    "ELF",
                                                                    4) == 0;
}

// Finds where the ELF file proper ends, as the furthest byte reached by the header, the two
// tables, the segments and the sections; appended data lies beyond it. Returns 0 when the header
// is not a little-endian ELF header or a range runs outside the file.
uint64_t ElfImageEnd(int fd) {
    const int64_t size = FileSizeOf(fd);
    unsigned char header[64];
    if (size < 52 || !ReadExactlyAt(fd, 0, header, size < 64 ? 52 : 64)) return 0;
    if (std::memcmp(header,
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        header[5] != 1)
        return 0;  // little-endian only
    const bool wide = header[4] == 2;
    if (!wide && header[4] != 1) return 0;
    // Only 52 bytes were read from a file shorter than 64, so the last fields of a 64-bit header
    // would be uninitialised.
    if (wide && size < 64) return 0;
    auto read16 = [&](size_t at) { return uint64_t(header[at]) | uint64_t(header[at + 1]) << 8; };
    auto read64 = [&](const unsigned char* p, size_t at) {
        uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = value << 8 | p[at + size_t(i)];
        return value;
    };
    const uint64_t phoff = wide ? read64(header, 32) : Little32(header + 28);
    const uint64_t shoff = wide ? read64(header, 40) : Little32(header + 32);
    const uint64_t phentsize = read16(wide ? 54 : 42);
    const uint64_t phnum = read16(wide ? 56 : 44);
    const uint64_t shentsize = read16(wide ? 58 : 46);
    const uint64_t shnum = read16(wide ? 60 : 48);
    uint64_t end = wide ? 64 : 52;
    auto cover = [&](uint64_t offset, uint64_t length) {
        // Comparing with the room left avoids adding two large numbers that could overflow. With a
        // size of 1000, offset 900 and length 200 fail because only 100 bytes remain.
        if (offset > uint64_t(size) || length > uint64_t(size) - offset) return false;
        if (offset + length > end) end = offset + length;
        return true;
    };
    // Both tables must lie inside the file before their entries are read. The products cannot
    // overflow, as each factor has 16 bits.
    if (!cover(phoff, phentsize * phnum) || !cover(shoff, shentsize * shnum)) return 0;
    // Program headers: p_offset and p_filesz of each segment.
    const size_t needed = wide ? 56 : 32;
    // Entries are stepped by the size the header states, but only the bytes needed are read. If
    // the stated size is too small for those fields, the table is passed over.
    for (uint64_t i = 0; phentsize >= needed && i < phnum; ++i) {
        unsigned char entry[56];
        if (!ReadExactlyAt(fd, phoff + i * phentsize, entry, needed)) return 0;
        const uint64_t offset = wide ? read64(entry, 8) : Little32(entry + 4);
        const uint64_t length = wide ? read64(entry, 32) : Little32(entry + 16);
        if (!cover(offset, length)) return 0;
    }
    // Section headers: sh_offset and sh_size of every section that occupies the file.
    const size_t sectionNeeded = wide ? 40 : 24;
    for (uint64_t i = 0; shentsize >= sectionNeeded && i < shnum; ++i) {
        unsigned char entry[40];
        if (!ReadExactlyAt(fd, shoff + i * shentsize, entry, sectionNeeded)) return 0;
        const uint32_t type = Little32(entry + 4);
        if (type == 8) continue;  // SHT_NOBITS takes no room in the file
        const uint64_t offset = wide ? read64(entry, 24) : Little32(entry + 16);
        const uint64_t length = wide ? read64(entry, 32) : Little32(entry + 20);
        if (!cover(offset, length)) return 0;
    }
    return end;
}

// Gives -1 for anything but a regular file, since the size of a pipe or device says nothing about
// what can be read.
int64_t FileSizeOf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return int64_t(info.st_size);
}

// pread leaves the descriptor's position alone, so calls may come in any order. Short reads are
// continued and interrupted ones repeated; reaching the end of the file early is a failure, and
// the buffer may then be partly filled.
bool ReadExactlyAt(int fd, uint64_t offset, void* buffer, size_t n) {
    auto* out = static_cast<char*>(buffer);
    while (n > 0) {
        if (offset > uint64_t(std::numeric_limits<off_t>::max())) return false;
        const ssize_t got = pread(fd, out, n, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        n -= size_t(got);
        offset += uint64_t(got);
    }
    return true;
}

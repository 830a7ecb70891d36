// SPDX-License-Identifier: MIT
// PE and NE headers, their resource tables and the version resource inside them.
//
// A file is never read whole: the parser reads the handful of header fields, table
// entries and the one version block it needs, each read checked against the file's size.
// Every number taken from the file is treated as hostile: offsets are 64-bit sums checked
// before use, counts are bounded by the bytes that can hold them, and no loop runs longer
// than the data it walks.
#include "platform/executable_version.h"

#include "platform/unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/path_guard.h"

namespace platform {
namespace {

// A version resource is at most 64 KB: its length field has 16 bits.
constexpr uint64_t kMaxVersionBlock = 0xFFFF;
constexpr uint16_t kVersionResourceType = 16;
constexpr uint16_t kVersionResourceName = 1;

// Random access to the bytes of a file or of a memory block.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies size bytes at offset into out; false when they are not all there.
    virtual bool Read(uint64_t offset, size_t size, void* out) const = 0;

    bool Has(uint64_t offset, uint64_t size) const {
        return offset <= Size() && size <= Size() - offset;
    }
    std::optional<uint16_t> U16(uint64_t offset) const {
        unsigned char b[2];
        if (!Read(offset, 2, b)) return std::nullopt;
        return uint16_t(b[0] | (b[1] << 8));
    }
    std::optional<uint32_t> U32(uint64_t offset) const {
        unsigned char b[4];
        if (!Read(offset, 4, b)) return std::nullopt;
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
               (uint32_t(b[3]) << 24);
    }
    // Up to size bytes at offset (fewer when the file ends first), in a buffer of exactly
    // that size, so that a sanitizer sees any read past them.
    std::vector<char> Bytes(uint64_t offset, uint64_t size) const {
        if (offset >= Size()) return {};
        size = std::min(size, Size() - offset);
        std::vector<char> out(static_cast<size_t>(size));
        if (!Read(offset, out.size(), out.data())) return {};
        return out;
    }
};

class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool Read(uint64_t offset, size_t size, void* out) const override {
        if (!Has(offset, size)) return false;
        if (size != 0) std::memcpy(out, bytes_.data() + offset, size);
        return true;
    }

  private:
    std::string_view bytes_;
};

class FileSource final : public ByteSource {
  public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, size_t size, void* out) const override {
        if (!Has(offset, size)) return false;
        char* to = static_cast<char*>(out);
        while (size > 0) {
            ssize_t n = pread(fd_, to, size, off_t(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;  // an error, or the file shrank under us
            to += n;
            offset += uint64_t(n);
            size -= size_t(n);
        }
        return true;
    }

  private:
    int fd_;
    uint64_t size_;
};

uint16_t LittleU16(std::string_view data, size_t at) {
    return uint16_t(static_cast<unsigned char>(data[at]) |
                    (static_cast<unsigned char>(data[at + 1]) << 8));
}

uint32_t LittleU32(std::string_view data, size_t at) {
    return uint32_t(LittleU16(data, at)) | (uint32_t(LittleU16(data, at + 2)) << 16);
}

// ---- Text --------------------------------------------------------------------------

// UTF-16LE code units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::vector<char16_t>& units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

bool EqualsAsciiCaseless(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

// ---- Version blocks ------------------------------------------------------------------

// The version resource is a tree of blocks: length, value length, (in the 32-bit form a
// type), a zero-terminated key, the value and the children, each part aligned to four
// bytes from the start of the resource. The 32-bit form writes keys and text values in
// UTF-16, the 16-bit form in the code page.
enum class BlockForm { Wide, Narrow };

struct Block {
    std::string key;
    size_t valueStart = 0;
    size_t valueSize = 0;
    size_t childrenStart = 0;
    size_t end = 0;   // one past the block, never past its parent
    size_t next = 0;  // where the next sibling starts
};

size_t Align4(size_t at) {
    return (at + 3) & ~size_t(3);
}

std::optional<Block> ParseBlock(std::string_view data, size_t at, size_t limit, BlockForm form) {
    const size_t header = form == BlockForm::Wide ? 6 : 4;
    if (limit > data.size() || at >= limit || limit - at < header) return std::nullopt;
    const size_t length = LittleU16(data, at);
    const size_t valueLength = LittleU16(data, at + 2);
    if (length < header) return std::nullopt;
    Block block;
    block.end = std::min(limit, at + length);
    block.next = Align4(at + length);
    size_t p = at + header;
    if (form == BlockForm::Wide) {
        const bool text = LittleU16(data, at + 4) == 1;
        std::vector<char16_t> key;
        for (;;) {
            if (p + 2 > block.end) return std::nullopt;
            char16_t unit = LittleU16(data, p);
            p += 2;
            if (unit == 0) break;
            key.push_back(unit);
        }
        block.key = Utf16ToUtf8(key);
        block.valueStart = std::min(Align4(p), block.end);
        const size_t valueBytes = text ? valueLength * 2 : valueLength;
        block.valueSize = std::min(valueBytes, block.end - block.valueStart);
        block.childrenStart = std::min(Align4(block.valueStart + valueBytes), block.end);
    } else {
        size_t keyStart = p;
        for (;;) {
            if (p >= block.end) return std::nullopt;
            if (data[p++] == '\0') break;
        }
        block.key = Windows1252ToUtf8(data.substr(keyStart, p - 1 - keyStart));
        block.valueStart = std::min(Align4(p), block.end);
        block.valueSize = std::min(valueLength, block.end - block.valueStart);
        block.childrenStart = std::min(Align4(block.valueStart + valueLength), block.end);
    }
    return block;
}

// The children of parent, in order, until one cannot be read.
template <typename Visit>
void ForEachChild(std::string_view data, const Block& parent, BlockForm form, Visit visit) {
    size_t at = parent.childrenStart;
    while (at < parent.end) {
        std::optional<Block> child = ParseBlock(data, at, parent.end, form);
        if (!child) return;
        if (!visit(*child)) return;
        at = child->next;  // every block is at least a header long, so this advances
    }
}

std::optional<Block> ChildNamed(std::string_view data, const Block& parent, BlockForm form,
                                std::string_view key) {
    std::optional<Block> found;
    ForEachChild(data, parent, form, [&](const Block& child) {
        if (!EqualsAsciiCaseless(child.key, key)) return true;
        found = child;
        return false;
    });
    return found;
}

// A text value: up to its first zero character or the end of its block.
std::string TextValue(std::string_view data, const Block& block, BlockForm form) {
    if (block.valueSize == 0) return {};
    if (form == BlockForm::Narrow) {
        std::string_view bytes = data.substr(block.valueStart, block.end - block.valueStart);
        return Windows1252ToUtf8(bytes.substr(0, bytes.find('\0')));
    }
    std::vector<char16_t> units;
    for (size_t p = block.valueStart; p + 2 <= block.end; p += 2) {
        char16_t unit = LittleU16(data, p);
        if (unit == 0) break;
        units.push_back(unit);
    }
    return Utf16ToUtf8(units);
}

std::string Hex4(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4)
        out[size_t(i)] = kDigits[value & 0xF];
    return out;
}

// Fills the translation and the strings from the bytes of a version resource.
void ReadVersionBlock(std::string_view data, BlockForm form, ExecutableVersion& result) {
    std::optional<Block> root = ParseBlock(data, 0, data.size(), form);
    if (!root) return;
    std::optional<Block> varInfo = ChildNamed(data, *root, form, "VarFileInfo");
    if (!varInfo) return;
    std::optional<Block> translation = ChildNamed(data, *varInfo, form, "Translation");
    if (!translation || translation->valueSize < 4) return;
    const uint16_t language = LittleU16(data, translation->valueStart);
    const uint16_t codePage = LittleU16(data, translation->valueStart + 2);
    result.translation = uint32_t(language) | (uint32_t(codePage) << 16);

    std::optional<Block> stringInfo = ChildNamed(data, *root, form, "StringFileInfo");
    if (!stringInfo) return;
    std::optional<Block> table =
        ChildNamed(data, *stringInfo, form, Hex4(language) + Hex4(codePage));
    if (!table) return;
    ForEachChild(data, *table, form, [&](const Block& entry) {
        result.strings.emplace_back(entry.key, TextValue(data, entry, form));
        return true;
    });
}

// ---- PE ------------------------------------------------------------------------------

struct Section {
    uint32_t virtualSize;
    uint32_t virtualAddress;
    uint32_t rawSize;
    uint32_t rawOffset;
};

// Where the data at an RVA lies in the file, and how many bytes of its section follow.
struct FileSpan {
    uint64_t offset;
    uint64_t size;
};

std::optional<FileSpan> MapRva(const std::vector<Section>& sections, uint32_t rva) {
    for (const Section& s : sections) {
        const uint64_t span = std::max(s.virtualSize, s.rawSize);
        if (rva < s.virtualAddress || uint64_t(rva) - s.virtualAddress >= span) continue;
        const uint64_t delta = uint64_t(rva) - s.virtualAddress;
        if (delta >= s.rawSize) return std::nullopt;  // in memory only, not in the file
        return FileSpan{uint64_t(s.rawOffset) + delta, s.rawSize - delta};
    }
    return std::nullopt;
}

// A resource directory entry's target: a subdirectory (high bit) or a data entry, as an
// offset from the start of the resource data.
struct DirectoryEntry {
    uint32_t name;
    uint32_t target;
};

// Picks an entry of the resource directory at offset directory (relative to resources):
// the one whose numeric name is wanted, or, without a wanted name, the preferred name or
// else the first entry.
std::optional<DirectoryEntry> PickEntry(const ByteSource& file, const FileSpan& resources,
                                        uint32_t directory, std::optional<uint16_t> wanted,
                                        std::optional<uint16_t> preferred = std::nullopt) {
    if (directory > resources.size || resources.size - directory < 16) return std::nullopt;
    const uint64_t base = resources.offset + directory;
    auto named = file.U16(base + 12);
    auto numbered = file.U16(base + 14);
    if (!named || !numbered) return std::nullopt;
    // The entries must lie inside the resource data: at most what it can hold.
    const uint64_t room = (resources.size - directory - 16) / 8;
    const uint64_t count = std::min<uint64_t>(uint64_t(*named) + *numbered, room);
    const std::vector<char> buffer = file.Bytes(base + 16, count * 8);
    const std::string_view entries(buffer.data(), buffer.size());
    std::optional<DirectoryEntry> first;
    for (size_t at = 0; at + 8 <= entries.size(); at += 8) {
        DirectoryEntry entry{LittleU32(entries, at), LittleU32(entries, at + 4)};
        const bool numeric = (entry.name & 0x80000000u) == 0;
        if (wanted) {
            if (numeric && entry.name == *wanted) return entry;
            continue;
        }
        if (!first) first = entry;
        if (preferred && numeric && entry.name == *preferred) return entry;
    }
    if (wanted) return std::nullopt;
    return first;
}

std::optional<uint32_t> Subdirectory(const std::optional<DirectoryEntry>& entry) {
    if (!entry || (entry->target & 0x80000000u) == 0) return std::nullopt;
    return entry->target & 0x7FFFFFFFu;
}

void ReadPeVersion(const ByteSource& file, uint64_t header, ExecutableVersion& result) {
    const uint64_t coff = header + 4;
    auto sectionCount = file.U16(coff + 2);
    auto optionalSize = file.U16(coff + 16);
    const uint64_t optional = coff + 20;
    auto magic = file.U16(optional);
    if (!sectionCount || !optionalSize || !magic) return;
    // The data directories follow the fixed fields, which are longer in PE32+.
    uint64_t directories, countField;
    if (*magic == 0x10B) {
        directories = 96, countField = 92;
    } else if (*magic == 0x20B) {
        directories = 112, countField = 108;
    } else {
        return;
    }
    constexpr uint64_t kResourceDirectory = 2;
    if (*optionalSize < directories + (kResourceDirectory + 1) * 8) return;
    auto directoryCount = file.U32(optional + countField);
    if (!directoryCount || *directoryCount <= kResourceDirectory) return;
    auto resourceRva = file.U32(optional + directories + kResourceDirectory * 8);
    if (!resourceRva || *resourceRva == 0) return;

    std::vector<Section> sections;
    const std::vector<char> buffer =
        file.Bytes(optional + *optionalSize, uint64_t(*sectionCount) * 40);
    const std::string_view table(buffer.data(), buffer.size());
    for (size_t at = 0; at + 40 <= table.size(); at += 40)
        sections.push_back({LittleU32(table, at + 8), LittleU32(table, at + 12),
                            LittleU32(table, at + 16), LittleU32(table, at + 20)});

    std::optional<FileSpan> resources = MapRva(sections, *resourceRva);
    if (!resources) return;
    // The section may claim more bytes than the file has.
    if (resources->offset >= file.Size()) return;
    resources->size = std::min(resources->size, file.Size() - resources->offset);

    // Three levels: type, name, language.
    auto names = Subdirectory(PickEntry(file, *resources, 0, kVersionResourceType));
    if (!names) return;
    auto languages =
        Subdirectory(PickEntry(file, *resources, *names, std::nullopt, kVersionResourceName));
    if (!languages) return;
    auto leaf = PickEntry(file, *resources, *languages, std::nullopt);
    if (!leaf || (leaf->target & 0x80000000u) != 0) return;
    const uint32_t entry = leaf->target;
    if (entry > resources->size || resources->size - entry < 8) return;
    auto dataRva = file.U32(resources->offset + entry);
    auto dataSize = file.U32(resources->offset + entry + 4);
    if (!dataRva || !dataSize) return;
    std::optional<FileSpan> data = MapRva(sections, *dataRva);
    if (!data) return;
    const uint64_t size = std::min({uint64_t(*dataSize), data->size, kMaxVersionBlock});
    const std::vector<char> block = file.Bytes(data->offset, size);
    ReadVersionBlock(std::string_view(block.data(), block.size()), BlockForm::Wide, result);
}

// ---- NE ------------------------------------------------------------------------------

// The resource table of an NE file: an alignment shift, then type records (type id,
// count, four reserved bytes) each followed by count resource records of twelve bytes
// (offset and length in alignment units, flags, id, two reserved words), ended by a zero
// type id. Its offset, like every table offset of the NE header, has 16 bits, so the
// table starts within 64 KB of the header; we read no further than 128 KB past it.
void ReadNeVersion(const ByteSource& file, uint64_t header, ExecutableVersion& result) {
    auto tableOffset = file.U16(header + 0x24);
    auto residentNames = file.U16(header + 0x26);
    if (!tableOffset || !residentNames || *tableOffset == *residentNames) return;  // no resources
    const uint64_t table = header + *tableOffset;
    auto shift = file.U16(table);
    if (!shift || *shift > 24) return;
    const uint64_t stop = table + 0x20000;
    for (uint64_t at = table + 2; at < stop;) {
        auto type = file.U16(at);
        auto count = file.U16(at + 2);
        if (!type || *type == 0 || !count) return;
        at += 8;
        if (*type != (0x8000 | kVersionResourceType)) {
            at += uint64_t(*count) * 12;
            continue;
        }
        // The version resource: the one named 1 when there are several.
        std::optional<uint64_t> chosen;
        for (uint64_t i = 0; i < *count; ++i) {
            auto id = file.U16(at + i * 12 + 6);
            if (!id) break;
            if (!chosen || *id == (0x8000 | kVersionResourceName)) chosen = at + i * 12;
            if (*id == (0x8000 | kVersionResourceName)) break;
        }
        if (!chosen) return;
        auto offset = file.U16(*chosen);
        auto length = file.U16(*chosen + 2);
        if (!offset || !length) return;
        const uint64_t size = std::min(uint64_t(*length) << *shift, kMaxVersionBlock);
        const std::vector<char> block = file.Bytes(uint64_t(*offset) << *shift, size);
        ReadVersionBlock(std::string_view(block.data(), block.size()), BlockForm::Narrow, result);
        return;
    }
}

// ---- The file type ---------------------------------------------------------------------

ExecutableVersion Parse(const ByteSource& file) {
    ExecutableVersion result;
    result.type = ExecutableType::Unreadable;
    auto headerOffset = file.U32(60);
    if (!headerOffset) return result;  // shorter than the DOS header
    unsigned char mz[2];
    if (!file.Read(0, 2, mz) || mz[0] != 'M' || mz[1] != 'Z') {
        result.type = ExecutableType::Other;
        return result;
    }
    unsigned char signature[4];
    if (!file.Read(*headerOffset, 2, signature)) return result;
    if (signature[0] == 'N' && signature[1] == 'E') {
        result.type = ExecutableType::Ne;
        ReadNeVersion(file, *headerOffset, result);
    } else if (signature[0] == 'P' && signature[1] == 'E' &&
               file.Read(uint64_t(*headerOffset) + 2, 2, signature + 2) && signature[2] == 0 &&
               signature[3] == 0) {
        result.type = ExecutableType::Pe;
        ReadPeVersion(file, *headerOffset, result);
    } else {
        result.type = ExecutableType::Other;
    }
    return result;
}

}  // namespace

std::string ExecutableVersion::String(std::string_view name) const {
    for (const auto& [key, value] : strings)
        if (EqualsAsciiCaseless(key, name)) return value;
    return {};
}

ExecutableVersion ParseExecutableVersion(std::string_view bytes) {
    return Parse(MemorySource(bytes));
}

ExecutableVersion ReadExecutableVersion(const std::string& path) {
    ExecutableVersion result;
    if (path.empty() || !PathPermitted(path)) return result;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return result;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        result.type = ExecutableType::Unreadable;
        return result;
    }
    result = Parse(FileSource(fd, uint64_t(st.st_size)));
    close(fd);
    return result;
}

}  // namespace platform

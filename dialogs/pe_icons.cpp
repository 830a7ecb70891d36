// SPDX-License-Identifier: MIT
// Reading the icon resources of PE executables, every offset checked.
#include "dialogs/pe_icons.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kIconType = 3;        // RT_ICON
constexpr uint32_t kIconGroupType = 14;  // RT_GROUP_ICON
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
constexpr size_t kMaxGroupEntries = 256;

// Little-endian reads that fail instead of reading past the end.
class Bytes {
  public:
    explicit Bytes(std::string_view data) : data_(data) {}
    size_t Size() const { return data_.size(); }
    bool Has(uint64_t offset, uint64_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    bool U16(uint64_t offset, uint32_t& value) const {
        if (!Has(offset, 2)) return false;
        value = Byte(offset) | (Byte(offset + 1) << 8);
        return true;
    }
    bool U32(uint64_t offset, uint32_t& value) const {
        if (!Has(offset, 4)) return false;
        value = Byte(offset) | (Byte(offset + 1) << 8) | (Byte(offset + 2) << 16) |
                (Byte(offset + 3) << 24);
        return true;
    }
    std::string_view Slice(uint64_t offset, uint64_t count) const {
        return data_.substr(size_t(offset), size_t(count));
    }

  private:
    uint32_t Byte(uint64_t offset) const { return uint8_t(data_[size_t(offset)]); }
    std::string_view data_;
};

struct Section {
    uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

struct Image {
    const Bytes& file;
    std::vector<Section> sections;
    uint64_t resourceRoot = 0;  // file offset of the root resource directory
    uint64_t resourceEnd = 0;   // end of the section that holds it

    // The file offset of a relative virtual address with count bytes inside one section's
    // raw data.
    bool Offset(uint32_t rva, uint32_t count, uint64_t& offset) const {
        for (const Section& s : sections) {
            const uint64_t extent = std::max(s.virtualSize, s.rawSize);
            if (rva < s.virtualAddress || rva - s.virtualAddress >= extent) continue;
            const uint64_t inside = rva - s.virtualAddress;
            if (inside + count > s.rawSize) return false;
            offset = uint64_t(s.rawOffset) + inside;
            return file.Has(offset, count);
        }
        return false;
    }
};

bool ReadHeaders(const Bytes& file, Image& image) {
    uint32_t mz = 0, peOffset = 0, signature = 0;
    if (!file.U16(0, mz) || mz != 0x5A4D || !file.U32(0x3C, peOffset)) return false;
    if (!file.U32(peOffset, signature) || signature != 0x00004550) return false;
    const uint64_t coff = uint64_t(peOffset) + 4;
    uint32_t sectionCount = 0, optionalSize = 0, magic = 0;
    if (!file.U16(coff + 2, sectionCount) || !file.U16(coff + 16, optionalSize)) return false;
    const uint64_t optional = coff + 20;
    if (!file.U16(optional, magic)) return false;
    uint64_t directoryCountAt = 0;
    if (magic == 0x10B)
        directoryCountAt = optional + 92;
    else if (magic == 0x20B)
        directoryCountAt = optional + 108;
    else
        return false;
    uint32_t directoryCount = 0, resourceRva = 0, resourceSize = 0;
    if (!file.U32(directoryCountAt, directoryCount) || directoryCount < 3) return false;
    const uint64_t resourceEntry = directoryCountAt + 4 + 2 * 8;
    if (resourceEntry + 8 > optional + optionalSize) return false;
    if (!file.U32(resourceEntry, resourceRva) || !file.U32(resourceEntry + 4, resourceSize) ||
        resourceRva == 0)
        return false;

    const uint64_t table = optional + optionalSize;
    if (!file.Has(table, uint64_t(sectionCount) * 40)) return false;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        Section s{};
        const uint64_t at = table + uint64_t(i) * 40;
        file.U32(at + 8, s.virtualSize);
        file.U32(at + 12, s.virtualAddress);
        file.U32(at + 16, s.rawSize);
        file.U32(at + 20, s.rawOffset);
        image.sections.push_back(s);
    }
    if (!image.Offset(resourceRva, 16, image.resourceRoot)) return false;
    for (const Section& s : image.sections) {
        if (resourceRva >= s.virtualAddress && resourceRva - s.virtualAddress < s.rawSize) {
            image.resourceEnd = std::min<uint64_t>(uint64_t(s.rawOffset) + s.rawSize, file.Size());
            break;
        }
    }
    return image.resourceEnd > image.resourceRoot;
}

struct DirectoryEntry {
    uint32_t name;    // an id, or a string offset with the high bit set
    uint32_t target;  // offset from the root; the high bit marks a subdirectory
};

// The entries of the directory at offset (from the resource root): named entries first,
// as they are stored, then numbered ones.
bool ReadDirectory(const Image& image, uint32_t offset, std::vector<DirectoryEntry>& entries) {
    const uint64_t at = image.resourceRoot + offset;
    uint32_t named = 0, numbered = 0;
    if (at + 16 > image.resourceEnd || !image.file.U16(at + 12, named) ||
        !image.file.U16(at + 14, numbered))
        return false;
    const uint64_t count = uint64_t(named) + numbered;
    if (at + 16 + count * 8 > image.resourceEnd) return false;
    entries.clear();
    for (uint64_t i = 0; i < count; ++i) {
        DirectoryEntry e{};
        image.file.U32(at + 16 + i * 8, e.name);
        image.file.U32(at + 20 + i * 8, e.target);
        entries.push_back(e);
    }
    return true;
}

// Descends from a directory entry of the type or name level to its first language and
// returns the data (file offset and size).
bool FirstData(const Image& image, const DirectoryEntry& entry, uint64_t& offset, uint32_t& size) {
    DirectoryEntry current = entry;
    std::vector<DirectoryEntry> entries;
    // Name and language levels: at most two subdirectories before the data entry.
    for (int level = 0; level < 2 && (current.target & kSubdirectoryBit) != 0; ++level) {
        if (!ReadDirectory(image, current.target & ~kSubdirectoryBit, entries) || entries.empty())
            return false;
        current = entries.front();
    }
    if ((current.target & kSubdirectoryBit) != 0) return false;
    const uint64_t at = image.resourceRoot + current.target;
    uint32_t rva = 0;
    if (at + 16 > image.resourceEnd || !image.file.U32(at, rva) || !image.file.U32(at + 4, size))
        return false;
    return image.Offset(rva, size, offset);
}

bool TypeDirectory(const Image& image, uint32_t type, std::vector<DirectoryEntry>& entries) {
    std::vector<DirectoryEntry> types;
    if (!ReadDirectory(image, 0, types)) return false;
    for (const DirectoryEntry& e : types) {
        if (e.name == type && (e.target & kSubdirectoryBit) != 0)
            return ReadDirectory(image, e.target & ~kSubdirectoryBit, entries);
    }
    return false;
}

void PutU16(std::string& out, uint32_t value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

}  // namespace

std::optional<std::string> FirstIconOfExecutable(std::string_view data) {
    const Bytes file(data);
    Image image{file, {}, 0, 0};
    if (!ReadHeaders(file, image)) return std::nullopt;

    std::vector<DirectoryEntry> groups, icons;
    if (!TypeDirectory(image, kIconGroupType, groups) || groups.empty()) return std::nullopt;
    if (!TypeDirectory(image, kIconType, icons)) return std::nullopt;

    uint64_t groupAt = 0;
    uint32_t groupSize = 0;
    if (!FirstData(image, groups.front(), groupAt, groupSize) || groupSize < 6) return std::nullopt;
    uint32_t reserved = 0, kind = 0, count = 0;
    file.U16(groupAt, reserved);
    file.U16(groupAt + 2, kind);
    file.U16(groupAt + 4, count);
    if (reserved != 0 || kind != 1 || count == 0 || count > kMaxGroupEntries ||
        6 + uint64_t(count) * 14 > groupSize)
        return std::nullopt;

    // The header and one 16-byte directory entry per image, then the images.
    std::string header, images;
    PutU16(header, 0);
    PutU16(header, 1);
    PutU16(header, count);
    const uint32_t firstImage = 6 + count * 16;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = groupAt + 6 + uint64_t(i) * 14;
        const std::string_view head = file.Slice(entry, 8);  // width .. bit count
        uint32_t id = 0;
        file.U16(entry + 12, id);
        const DirectoryEntry* found = nullptr;
        for (const DirectoryEntry& e : icons)
            if ((e.name & kSubdirectoryBit) == 0 && e.name == id) found = &e;
        uint64_t imageAt = 0;
        uint32_t imageSize = 0;
        if (found == nullptr || !FirstData(image, *found, imageAt, imageSize) || imageSize == 0)
            return std::nullopt;
        // Distinct images of one group cannot together be larger than the file; entries
        // that point at one image over and over could.
        if (images.size() + imageSize > data.size()) return std::nullopt;
        header.append(head);
        PutU32(header, imageSize);
        PutU32(header, firstImage + uint32_t(images.size()));
        images.append(file.Slice(imageAt, imageSize));
    }
    return header + images;
}

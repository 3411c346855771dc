#pragma once
// The pack file of package resource mode: every asset of the content root in
// one file, optionally with variants (the same asset name in another form,
// for instance per language). Layout, all integers little-endian:
//
//   "ZPAK"  u32 version (1)  u32 entryCount
//   entryCount x { u16 nameLength, name, u16 variantLength, variant,
//                  u64 offset, u64 size, u32 crc32 }
//   the entries' bytes, at their offsets (from the start of the file)
//
// A pack is checked when opened (length, header, table bounds) and each entry's CRC
// when it is read, so a damaged pack reports errors instead of wrong bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {

std::uint32_t Crc32(std::string_view bytes);

struct PackEntry {
    std::string name;
    std::string variant;  // empty: the asset's plain form
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

class PackReader {
public:
    // None, with the reason in `error`, when the file is missing or damaged.
    static std::optional<PackReader> Open(const std::string& path, std::string* error = nullptr);

    PackReader(PackReader&&) noexcept = default;
    PackReader& operator=(PackReader&&) noexcept = default;

    // The entry for `name` in `variant`, falling back to the plain form.
    const PackEntry* Find(std::string_view name, std::string_view variant = {}) const;
    bool Read(const PackEntry& entry, std::string& bytes, std::string* error = nullptr) const;
    const std::vector<PackEntry>& Entries() const { return entries_; }
    const std::string& Path() const { return path_; }

private:
    PackReader() = default;
    std::string path_;
    std::vector<PackEntry> entries_;
    std::uint64_t fileSize_ = 0;
};

class PackWriter {
public:
    void Add(std::string name, std::string bytes, std::string variant = {});
    std::size_t Count() const { return files_.size(); }
    // Entries are written sorted by name and variant, so the same content
    // always gives the same pack.
    bool Write(const std::string& path, std::string* error = nullptr) const;

private:
    struct File {
        std::string name;
        std::string variant;
        std::string bytes;
    };
    std::vector<File> files_;
};

}  // namespace Framework

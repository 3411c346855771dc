/*
 * Stores many assets in one archive and reads them back. PackReader::Open checks the header and
 * the entry table and keeps the table in memory; Find then picks an entry by name and variant, and
 * Read fetches its bytes from disk and compares them with the stored CRC. On the other side
 * PackWriter::Add gathers files in memory and Write lays out the whole pack in one go. The Put
 * calls in Write and the Cursor calls in Open must agree on field order and width, as must the two
 * size constants.
 */
#include "framework/resource/PackFile.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

namespace Framework {
namespace {

constexpr char kMagic[4] = {'Z', 'P', 'A', 'K'};
constexpr std::uint32_t kVersion = 1;
// Magic, version and entry count.
constexpr std::uint64_t kHeaderSize = 12;
// An entry with an empty name and variant: two lengths, offset, size, checksum.
constexpr std::uint64_t kSmallestEntrySize = 2 + 2 + 8 + 8 + 4;

// Each entry is the CRC of one byte value, worked out bit by bit with the lowest bit first. For i
// = 128 seven steps only shift, leaving 1, and the eighth gives 0xEDB88320, so table[128] is the
// polynomial itself.
std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

// Shifting instead of copying memory puts the low byte first whatever the byte order of the
// machine: 300 (0x012C) is written as 2C 01.
void PutU16(std::string& out, std::uint16_t v) {
    for (int i = 0; i < 2; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads little-endian fields from a stream, failing once it runs out.
class Cursor {
public:
    explicit Cursor(std::istream& in) : in_(in) {}
    bool Ok() const { return ok_; }
    // `width` may be at most 8, the size of the buffer. The bytes 2C 01 give 0x2C | 0x01 << 8 =
    // 300. A failure sticks: every later read answers 0 or an empty text, so callers can read
    // several fields and ask Ok() once.
    std::uint64_t Uint(int width) {
        unsigned char buffer[8] = {};
        if (!ok_ || !in_.read(reinterpret_cast<char*>(buffer), width)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= std::uint64_t(buffer[i]) << (8 * i);
        return v;
    }
    std::string Text(std::size_t length) {
        std::string s(length, '\0');
        if (!ok_ || !in_.read(s.data(), static_cast<std::streamsize>(length))) {
            ok_ = false;
            return {};
        }
        return s;
    }

private:
    std::istream& in_;
    bool ok_ = true;
};

// Opens the file anew for each call, so a reader holds no handle between reads. Comparing gcount
// with `size` catches a file that has become shorter since its table was checked; a size of 0
// succeeds with empty bytes.
bool ReadRange(const std::string& path, std::uint64_t offset, std::uint64_t size,
               std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(static_cast<std::streamoff>(offset));
    out.resize(size);
    in.read(out.data(), static_cast<std::streamsize>(size));
    return static_cast<std::uint64_t>(in.gcount()) == size;
}

void SetError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

}  // namespace

// The table is built on the first call and shared afterwards. Empty input gives 0, as the final
// inversion undoes the starting value.
std::uint32_t Crc32(std::string_view bytes) {
    static const auto table = MakeCrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes)
        c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::optional<PackReader> PackReader::Open(const std::string& path, std::string* error) {
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(path, ec);
    if (ec) {
        SetError(error, "cannot open pack '" + path + "': " + ec.message());
        return std::nullopt;
    }
    // This must come before the entry count is checked, since fileSize - kHeaderSize is unsigned
    // and would wrap for a shorter file.
    if (fileSize < kHeaderSize) {
        SetError(error, "pack '" + path + "' is too short to hold its header: it has " +
                            std::to_string(fileSize) + " bytes, the header needs " +
                            std::to_string(kHeaderSize));
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    if (!in || !in.read(magic, 4) || !std::equal(magic, magic + 4, kMagic)) {
        SetError(error, "'" + path + "' is not a pack file");
        return std::nullopt;
    }
    Cursor cursor(in);
    const auto version = cursor.Uint(4);
    const auto count = cursor.Uint(4);
    if (!cursor.Ok()) {
        SetError(error, "cannot read the header of pack '" + path + "'");
        return std::nullopt;
    }
    if (version != kVersion) {
        SetError(error, "pack '" + path + "' has unsupported version " + std::to_string(version));
        return std::nullopt;
    }
    // A count the file can not hold is a broken header, said as such rather
    // than found out entry by entry.
    if (count > (fileSize - kHeaderSize) / kSmallestEntrySize) {
        // With 24 bytes for the smallest entry, a file of 60 bytes has room for (60 - 12) / 24 = 2
        // entries, so a count of 3 ends here.
        SetError(error, "pack '" + path + "' lists " + std::to_string(count) +
                            " entries, more than its " + std::to_string(fileSize) +
                            " bytes can hold");
        return std::nullopt;
    }
    PackReader reader;
    reader.path_ = path;
    reader.fileSize_ = fileSize;
    for (std::uint64_t i = 0; i < count && cursor.Ok(); ++i) {
        PackEntry entry;
        entry.name = cursor.Text(cursor.Uint(2));
        entry.variant = cursor.Text(cursor.Uint(2));
        entry.offset = cursor.Uint(8);
        entry.size = cursor.Uint(8);
        entry.crc = static_cast<std::uint32_t>(cursor.Uint(4));
        // The size is compared with what is left after the offset, because offset + size could
        // overflow 64 bits. In a file of 100 bytes, offset 90 with size 20 fails as 20 > 10; the
        // test of the offset comes first so that the subtraction can not wrap.
        if (cursor.Ok() && (entry.offset > fileSize || entry.size > fileSize - entry.offset)) {
            SetError(error, "pack '" + path + "' entry '" + entry.name + "' lies outside the file");
            return std::nullopt;
        }
        reader.entries_.push_back(std::move(entry));
    }
    // The loop also stops at the first failed read, having added a partly filled entry, so the
    // reader must not be returned before this check.
    if (!cursor.Ok()) {
        SetError(error, "pack '" + path + "' has a truncated table");
        return std::nullopt;
    }
    return reader;
}

// An exact variant match returns at once, while a plain entry is only remembered, so the order of
// the table does not decide between them. Asking for "zh-cn" where only "en-us" and a plain form
// exist gives the plain one; without a plain form the answer is null. The pointer refers into
// entries_ and belongs to the reader.
const PackEntry* PackReader::Find(std::string_view name, std::string_view variant) const {
    const PackEntry* plain = nullptr;
    for (const PackEntry& e : entries_) {
        if (e.name != name)
            continue;
        if (!variant.empty() && e.variant == variant)
            return &e;
        if (e.variant.empty())
            plain = &e;
    }
    return plain;
}

bool PackReader::Read(const PackEntry& entry, std::string& bytes, std::string* error) const {
    if (!ReadRange(path_, entry.offset, entry.size, bytes)) {
        SetError(error, "cannot read '" + entry.name + "' from pack '" + path_ + "'");
        return false;
    }
    if (Crc32(bytes) != entry.crc) {
        SetError(error,
                 "'" + entry.name + "' in pack '" + path_ + "' is damaged (checksum mismatch)");
        // Damaged content is dropped so that a caller can not go on to use it.
        bytes.clear();
        return false;
    }
    return true;
}

void PackWriter::Add(std::string name, std::string bytes, std::string variant) {
    // The braces follow the field order of File (name, variant, bytes), which differs from the
    // parameter order.
    files_.push_back({std::move(name), std::move(variant), std::move(bytes)});
}

bool PackWriter::Write(const std::string& path, std::string* error) const {
    std::vector<const File*> sorted;
    for (const File& f : files_)
        sorted.push_back(&f);
    std::sort(sorted.begin(), sorted.end(), [](const File* a, const File* b) {
        return a->name != b->name ? a->name < b->name : a->variant < b->variant;
    });
    // Offsets count from the start of the file, so the table's full size must be known before the
    // first entry is written. Files "a" of 5 bytes and "b" of 3, both without a variant, need 12 +
    // 25 + 25 = 62 bytes, which puts "a" at 62 and "b" at 67.
    std::uint64_t tableSize = kHeaderSize;
    for (const File* f : sorted) {
        // Lengths are stored in 16 bits; a longer one would be cut by the casts below and shift
        // every field after it.
        if (f->name.size() > 0xFFFF || f->variant.size() > 0xFFFF) {
            SetError(error, "asset name too long: " + f->name);
            return false;
        }
        tableSize += 2 + f->name.size() + 2 + f->variant.size() + 8 + 8 + 4;
    }
    std::string out(kMagic, 4);
    PutU32(out, kVersion);
    PutU32(out, static_cast<std::uint32_t>(sorted.size()));
    std::uint64_t offset = tableSize;
    for (const File* f : sorted) {
        PutU16(out, static_cast<std::uint16_t>(f->name.size()));
        out += f->name;
        PutU16(out, static_cast<std::uint16_t>(f->variant.size()));
        out += f->variant;
        PutU64(out, offset);
        PutU64(out, f->bytes.size());
        PutU32(out, Crc32(f->bytes));
        offset += f->bytes.size();
    }
    // The bytes must follow in the same order as the table, as each offset was summed up in that
    // order.
    for (const File* f : sorted)
        out += f->bytes;

    const std::string temp = path + ".tmp";
    {
        // Writing to a temporary name leaves an existing pack in place when the write fails. The
        // inner scope closes the stream before the rename, which Windows may refuse for an open
        // file.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file.write(out.data(), static_cast<std::streamsize>(out.size()))) {
            SetError(error, "cannot write '" + temp + "'");
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        SetError(error, "cannot replace '" + path + "': " + ec.message());
        return false;
    }
    return true;
}

}  // namespace Framework

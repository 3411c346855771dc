/*
 * Implements the id index of a data table, the table's error and load entry points, and the
 * parsers that fill a table from text or bytes. A cleared index is in run mode, where consecutive
 * ids need only a start and a count; an id off the run moves all of them into an open-addressing
 * hash table. Parse picks the format by asset name, and the chosen parser first estimates the row
 * count to reserve room, then adds the rows. Standard exceptions raised on the way are logged and
 * become a false result.
 */
#include "framework/data_table/DataTable.h"

#include "framework/core/Log.h"
#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/data_table/DataTableReader.h"

#include <algorithm>
#include <exception>

namespace Framework {

// --- DataRowIndex -----------------------------------------------------------

std::size_t DataRowIndex::SlotOf(int id) const {
    // Fibonacci hashing spreads both dense and strided ids over the slots.
    const std::uint64_t h = static_cast<std::uint32_t>(id) * 0x9E3779B97F4A7C15ull;
    // The mask replaces a modulo and needs a power-of-two slot count, which holds because sizes
    // start at 16 and only double. The slots must not be empty here.
    return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
}

// Takes an id that does not continue the run. The run's own ids are hashed first, so a repeat of
// one of them is still found and answered with false.
bool DataRowIndex::AddOffRun(int id, std::uint32_t position) {
    if (inRun_)
        LeaveRun();
    return AddHashed(id, position);
}

bool DataRowIndex::AddHashed(int id, std::uint32_t position) {
    // Keeps at least a quarter of the slots unused, so the probe loops here and in Find always
    // reach an end. With 16 slots, 12 ids fit and the 13th (52 > 48) doubles them to 32.
    if ((count_ + 1) * 4 > slots_.size() * 3)
        Rehash(slots_.empty() ? 16 : slots_.size() * 2);
    for (std::size_t i = SlotOf(id);; i = (i + 1) & (slots_.size() - 1)) {
        Slot& slot = slots_[i];
        if (!slot.used) {
            slot = {id, position, true};
            ++count_;
            return true;
        }
        // A duplicate id leaves the first row's position in place.
        if (slot.id == id)
            return false;
    }
}

// Rebuilds the run as hash entries, each id's offset being its row position: a run of three from
// 100 becomes 100 at 0, 101 at 1 and 102 at 2.
void DataRowIndex::LeaveRun() {
    // Must come before Reserve, which only notes the count while in run mode.
    inRun_ = false;
    const std::size_t runLength = count_;
    count_ = 0;
    // The extra one is room for the id that ended the run.
    Reserve(std::max(reserved_, runLength + 1));
    for (std::size_t i = 0; i < runLength; ++i) {
        AddHashed(static_cast<int>(runStart_ + static_cast<std::int64_t>(i)),
                  static_cast<std::uint32_t>(i));
    }
}

std::int64_t DataRowIndex::Find(int id) const {
    if (inRun_) {
        // Widened to 64 bits so that the difference of two far-apart ids can not overflow. In a
        // run of three from 100, id 101 gives position 1, while 99 gives -1 and 103 gives 3, both
        // answered with -1.
        const std::int64_t offset = static_cast<std::int64_t>(id) - runStart_;
        return offset >= 0 && offset < static_cast<std::int64_t>(count_) ? offset : -1;
    }
    if (slots_.empty())
        return -1;
    for (std::size_t i = SlotOf(id);; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[i];
        // AddHashed would have used this free slot for the id, so it is not further along.
        if (!slot.used)
            return -1;
        if (slot.id == id)
            return slot.position;
    }
}

// `count` is a total, not an addition. For 100 ids the slots go from 16 up to 256, since 128 would
// hold only 96.
void DataRowIndex::Reserve(std::size_t count) {
    reserved_ = std::max(reserved_, count);
    // In run mode the count is just remembered for LeaveRun, so a table whose ids stay consecutive
    // allocates no slots.
    if (inRun_)
        return;
    std::size_t slotCount = slots_.empty() ? 16 : slots_.size();
    while (count * 4 > slotCount * 3)
        slotCount *= 2;
    if (slotCount > slots_.size())
        Rehash(slotCount);
}

// An id's slot depends on the slot count, so every entry is placed anew. `slotCount` must be
// larger than before, or AddHashed could start another rehash in the middle of this one.
void DataRowIndex::Rehash(std::size_t slotCount) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slotCount, Slot{});
    // AddHashed counts the entries again as they go in.
    count_ = 0;
    for (const Slot& slot : old) {
        if (slot.used)
            AddHashed(slot.id, slot.position);
    }
}

// Goes back to run mode and forgets the reservation too, so Reserve has to follow Clear, not
// precede it.
void DataRowIndex::Clear() {
    slots_.clear();
    count_ = 0;
    inRun_ = true;
    runStart_ = 0;
    reserved_ = 0;
}

// --- DataTableBase ----------------------------------------------------------

DataTableBase::DataTableBase(std::type_index rowType, std::string rowTypeName, std::string name)
    : rowType_(rowType), rowTypeName_(std::move(rowTypeName)), name_(std::move(name)) {}

DataTableBase::~DataTableBase() = default;

std::string DataTableBase::FullName() const {
    return name_.empty() ? rowTypeName_ : rowTypeName_ + "." + name_;
}

// When raised during a parse, this is caught by ParseText or ParseBytes and ends as a failed read.
void DataTableBase::ThrowDuplicateId(int id) const {
    throw DataFormatError(
        fmt::format("Data row id '{0}' already exists in data table '{1}'.", id, FullName()));
}

void DataTableBase::ThrowRowTooLong(std::size_t rowBytes) const {
    throw DataFormatError(fmt::format(
        "Data row of {0} bytes in data table '{1}' is longer than the {2} bytes a row may have.",
        rowBytes, FullName(), kMaxRowBytes));
}

void DataTableBase::ThrowTooManyRows() const {
    throw DataFormatError(
        fmt::format("Data table '{0}' can not hold more than {1} rows.", FullName(), kMaxRows));
}

void DataTableBase::ClearIndex() {
    index_.Clear();
    minId_ = maxId_ = 0;
}

// True means only that the request was handed to the owner; it says nothing about whether the load
// succeeds.
bool DataTableBase::ReadData(std::string dataTableAssetName, int priority, UserData userData) {
    if (owner_ == nullptr) {
        Log::Warning("Data table '{0}' belongs to no data table store and can not read '{1}'.",
                     FullName(), dataTableAssetName);
        return false;
    }
    owner_->ReadData(*this, std::move(dataTableAssetName), priority, std::move(userData));
    return true;
}

// --- DataTableReader --------------------------------------------------------

namespace DataTableReader {

namespace {

// At least the number of row lines of a text table (comment and empty lines
// count too), so that the rows fit one block.
std::size_t CountLines(std::string_view text) {
    // Byte-wide counts over runs of at most 255 bytes let the compiler count
    // many bytes at once; a plain count widens every byte to 64 bits.
    constexpr std::size_t kRun = 255;
    std::size_t breaks = 0;
    for (std::size_t start = 0; start < text.size(); start += kRun) {
        const std::string_view run = text.substr(start, kRun);
        std::uint8_t inRun = 0;
        for (const char c : run)
            inRun += c == '\n' ? 1 : 0;
        breaks += inRun;
    }
    // A last line without a break still counts: "a\nb" has one break but two lines, "a\nb\n" has
    // two of each.
    return text.empty() || text.back() == '\n' ? breaks : breaks + 1;
}

// The number of whole rows at the front of `bytes`; a broken frame ends the
// count (the read itself reports it when it gets there). Only the lengths are
// looked at, so this costs a small part of the read it sizes.
std::size_t CountByteRows(std::span<const std::uint8_t> bytes) {
    std::size_t count = 0;
    BinaryReader reader(bytes);
    std::int32_t length = 0;
    // A row is a 7-bit encoded length followed by that many bytes. For 02 AA BB 05 CC the count is
    // 1: the second row wants five bytes and one is left. The test against Remaining keeps Skip
    // from raising.
    while (reader.Remaining() > 0 && reader.TryRead7BitEncodedInt32(length) && length >= 0 &&
           static_cast<std::size_t>(length) <= reader.Remaining()) {
        reader.Skip(static_cast<std::size_t>(length));
        ++count;
    }
    return count;
}

}  // namespace

// The match is case-sensitive, and Parse treats every other name as text.
bool IsBytesAsset(std::string_view assetName) {
    return assetName.ends_with(".bytes");
}

bool ParseText(DataTableBase& table, std::string_view text, const UserData& userData) {
    std::string_view failedLine;
    bool failed = false;
    try {
        // Inside the try, so that an error while making room also ends as a failed parse.
        table.Reserve(CountLines(text));
        ForEachRowLine(text, [&](std::string_view line) {
            // The callback has no result to stop the walk with, so lines after the first failure
            // are passed over and `failedLine` keeps the one that broke.
            if (failed)
                return;
            if (!table.AddDataRow(line, userData)) {
                failedLine = line;
                failed = true;
            }
        });
    } catch (const std::exception& e) {
        Log::Warning("Can not parse data table string with exception '{0}'.", e.what());
        return false;
    }
    if (failed) {
        Log::Warning("Can not parse data row string '{0}'.", failedLine);
        return false;
    }
    return true;
}

void ThrowInvalidRowLength(std::int32_t length) {
    throw DataFormatError(fmt::format("Data row length {0} is invalid.", length));
}

bool ParseBytes(DataTableBase& table, std::span<const std::uint8_t> bytes,
                const UserData& userData) {
    try {
        table.Reserve(CountByteRows(bytes));
        // Unlike the text path, the whole range goes to the table in one call, so a failure can
        // not name the row.
        if (!table.AddDataRows(bytes, userData)) {
            Log::Warning("Can not parse data row bytes.");
            return false;
        }
    } catch (const std::exception& e) {
        Log::Warning("Can not parse data row bytes.");
        Log::Warning("Can not parse data table bytes with exception '{0}'.", e.what());
        return false;
    }
    return true;
}

bool Parse(DataTableBase& table, std::string_view assetName, std::string_view data,
           const UserData& userData) {
    return IsBytesAsset(assetName) ? ParseBytes(table, AsBytes(data), userData)
                                   : ParseText(table, data, userData);
}

}  // namespace DataTableReader
}  // namespace Framework

#pragma once
// A data table: the rows of one row type, keyed by Id, kept in the order they
// were read. A table may carry a name so that several tables of one row type
// can live in the store. Tables are filled from a text or byte-encoded asset
// (see DataTableReader.h) and read-only for the rest of the run.
//
// A table holds at most kMaxRows rows, and a row (a text line or a byte row)
// has at most kMaxRowBytes bytes, which bounds every string in it; a row past
// either limit raises DataFormatError, failing the read as a broken row does.

#include "framework/core/UserData.h"
#include "framework/data_table/DataRow.h"
#include "framework/data_table/DataRowStore.h"
#include "framework/data_table/DataTableReader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Framework {

class DataTableComponent;

// Maps row ids to row positions. While ids arrive in a run without gaps
// (0, 1, 2, ... as most tables are written) the position is the id's offset in
// the run and nothing is stored; the first id off the run moves every id into
// an open-addressing hash.
class DataRowIndex {
public:
    // Answers false (and adds nothing) when the id is already present.
    bool Add(int id, std::uint32_t position) {
        // Rows usually arrive as the next id of the run at the next position.
        if (inRun_ && position == count_ &&
            (count_ == 0 || id == runStart_ + static_cast<std::int64_t>(count_))) {
            if (count_ == 0)
                runStart_ = id;
            ++count_;
            return true;
        }
        return AddOffRun(id, position);
    }
    // The position of the row with `id`, or -1.
    std::int64_t Find(int id) const;
    void Clear();
    // Makes room for `count` ids, so that adding them rehashes nothing.
    void Reserve(std::size_t count);
    std::size_t Count() const { return count_; }

private:
    struct Slot {
        int id = 0;
        std::uint32_t position = 0;
        bool used = false;
    };
    bool AddOffRun(int id, std::uint32_t position);
    void Rehash(std::size_t slotCount);
    void LeaveRun();
    bool AddHashed(int id, std::uint32_t position);
    std::size_t SlotOf(int id) const;

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    // The run: ids runStart_ .. runStart_ + count_ - 1 at positions 0 .. count_ - 1.
    bool inRun_ = true;
    std::int64_t runStart_ = 0;
    std::size_t reserved_ = 0;
};

class DataTableBase {
public:
    // The shipped tables hold a few dozen rows of under 200 bytes each.
    static constexpr std::size_t kMaxRows = 1'000'000;
    static constexpr std::size_t kMaxRowBytes = std::size_t{64} * 1024;
    // A read reserves room for at most this many rows at once: a text of
    // blank or comment lines counts as rows until it is read.
    static constexpr std::size_t kMaxReservedRows = std::size_t{64} * 1024;

    DataTableBase(std::type_index rowType, std::string rowTypeName, std::string name);
    virtual ~DataTableBase();
    DataTableBase(const DataTableBase&) = delete;
    DataTableBase& operator=(const DataTableBase&) = delete;

    std::type_index RowType() const { return rowType_; }
    const std::string& RowTypeName() const { return rowTypeName_; }
    // The table's own name; empty for the one unnamed table of a row type.
    const std::string& Name() const { return name_; }
    // "RowTypeName" or "RowTypeName.Name", for log lines.
    std::string FullName() const;

    std::size_t Count() const { return index_.Count(); }
    bool HasDataRow(int id) const { return index_.Find(id) >= 0; }
    // Smallest and largest row id; 0 while the table is empty.
    int MinId() const { return minId_; }
    int MaxId() const { return maxId_; }

    // Adds one row parsed from a text line or a byte range. Answers false when
    // the row's parse answers false; raises DataFormatError when its id is
    // already in the table and passes on any error the parse raises.
    virtual bool AddDataRow(std::string_view dataRowString, const UserData& userData) = 0;
    virtual bool AddDataRow(std::span<const std::uint8_t> dataRowBytes,
                            const UserData& userData) = 0;
    // Adds every row of a byte-encoded table (rows behind their lengths) in
    // order. Stops at and answers false for the first row whose parse answers
    // false; raises as AddDataRow does, and on a broken row length.
    virtual bool AddDataRows(std::span<const std::uint8_t> tableBytes,
                             const UserData& userData) = 0;
    virtual void RemoveAllDataRows() = 0;
    // Makes room for `count` more rows, so that they land in one block of
    // storage; a read calls it with the number of rows it is about to add (or
    // a little more).
    void Reserve(std::size_t count) {
        count = std::min({count, kMaxReservedRows, kMaxRows - std::min(kMaxRows, Count())});
        index_.Reserve(index_.Count() + count);
        ReserveRows(count);
    }

    // Reads the asset through the store that made this table; the outcome
    // arrives as a load-success or load-failure event carrying `userData`.
    // A table made outside a store answers false and reads nothing.
    bool ReadData(std::string dataTableAssetName, int priority, UserData userData = {});

    // The store that made this table, or none.
    DataTableComponent* Owner() const { return owner_; }
    std::uint64_t Serial() const { return serial_; }

protected:
    virtual void ReserveRows(std::size_t count) = 0;
    // Registers the row just appended at `position`.
    void IndexRow(int id, std::uint32_t position) {
        if (!index_.Add(id, position))
            ThrowDuplicateId(id);
        if (index_.Count() == 1) {
            minId_ = maxId_ = id;
        } else {
            minId_ = std::min(minId_, id);
            maxId_ = std::max(maxId_, id);
        }
    }
    void ClearIndex();
    std::int64_t PositionOf(int id) const { return index_.Find(id); }
    // Raises DataFormatError when a row of `rowBytes` bytes may not be added.
    void RequireRoomForRow(std::size_t rowBytes) const {
        if (rowBytes > kMaxRowBytes)
            ThrowRowTooLong(rowBytes);
        if (Count() >= kMaxRows)
            ThrowTooManyRows();
    }

private:
    friend class DataTableComponent;

    [[noreturn]] void ThrowDuplicateId(int id) const;
    [[noreturn]] void ThrowRowTooLong(std::size_t rowBytes) const;
    [[noreturn]] void ThrowTooManyRows() const;

    std::type_index rowType_;
    std::string rowTypeName_;
    std::string name_;
    DataRowIndex index_;
    int minId_ = 0;
    int maxId_ = 0;
    DataTableComponent* owner_ = nullptr;
    std::uint64_t serial_ = 0;
};

template <class T>
class DataTable final : public DataTableBase {
public:
    explicit DataTable(std::string name = {}, std::string rowTypeName = typeid(T).name())
        : DataTableBase(typeid(T), std::move(rowTypeName), std::move(name)) {}

    const T* GetDataRow(int id) const {
        const std::int64_t position = PositionOf(id);
        return position < 0 ? nullptr : &rows_[static_cast<std::size_t>(position)];
    }
    // The first row, in read order, that `condition` accepts; none if no row does.
    const T* GetDataRow(const std::function<bool(const T&)>& condition) const {
        for (const T& row : rows_) {
            if (condition(row))
                return &row;
        }
        return nullptr;
    }
    std::vector<const T*> GetDataRows(const std::function<bool(const T&)>& condition) const {
        std::vector<const T*> result;
        for (const T& row : rows_) {
            if (condition(row))
                result.push_back(&row);
        }
        return result;
    }
    std::vector<const T*> GetAllDataRows() const {
        std::vector<const T*> result;
        result.reserve(rows_.size());
        for (const T& row : rows_)
            result.push_back(&row);
        return result;
    }
    const T* GetMinIdDataRow() const { return Count() == 0 ? nullptr : GetDataRow(MinId()); }
    const T* GetMaxIdDataRow() const { return Count() == 0 ? nullptr : GetDataRow(MaxId()); }
    // Rows in read order.
    const DataRowStore<T>& Rows() const { return rows_; }

    bool AddDataRow(std::string_view dataRowString, const UserData& userData) override {
        RequireRoomForRow(dataRowString.size());
        return AddParsed([&](T& row) { return row.ParseDataRow(dataRowString, userData); });
    }
    bool AddDataRow(std::span<const std::uint8_t> dataRowBytes, const UserData& userData) override {
        RequireRoomForRow(dataRowBytes.size());
        return AddParsed([&](T& row) { return row.ParseDataRow(dataRowBytes, userData); });
    }
    // One call for the whole table keeps the per-row work free of dispatch.
    bool AddDataRows(std::span<const std::uint8_t> tableBytes, const UserData& userData) override {
        return DataTableReader::ForEachByteRow(
            tableBytes, [&](std::span<const std::uint8_t> bytes) {
                RequireRoomForRow(bytes.size());
                return AddParsed([&](T& row) { return row.ParseDataRow(bytes, userData); });
            });
    }
    void RemoveAllDataRows() override {
        rows_.clear();
        ClearIndex();
    }

protected:
    void ReserveRows(std::size_t count) override { rows_.reserve(count); }

private:
    template <class Parse>
    bool AddParsed(Parse&& parse) {
        T& row = rows_.emplace_back();
        bool parsed = false;
        try {
            parsed = parse(row);
            if (parsed)
                IndexRow(row.Id(), static_cast<std::uint32_t>(rows_.size() - 1));
        } catch (...) {
            rows_.pop_back();
            throw;
        }
        if (!parsed)
            rows_.pop_back();
        return parsed;
    }

    DataRowStore<T> rows_;
};

}  // namespace Framework

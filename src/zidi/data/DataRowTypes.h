#pragma once
// The game's row types by class name ("ZIDI.DRLevel"), for the table loads and
// the byte-form converter, which know a table only by its name.

#include <memory>
#include <span>
#include <string_view>

namespace Framework {
class BinaryWriter;
class DataTableBase;
class DataTableComponent;
}  // namespace Framework

namespace ZIDI::DataRowTypes {

struct Entry {
    std::string_view className;
    // A new table of this row type in the store; none when it exists already.
    Framework::DataTableBase* (*createInStore)(Framework::DataTableComponent& store,
                                               std::string_view tableName);
    // A table of this row type outside any store (tools, benchmarks).
    std::unique_ptr<Framework::DataTableBase> (*createDetached)();
    // Appends every row of `table` (of this row type) in its byte form, each
    // behind its 7-bit encoded length.
    void (*writeRows)(const Framework::DataTableBase& table, Framework::BinaryWriter& writer);
};

const Entry* Find(std::string_view className);
std::span<const Entry> All();

}  // namespace ZIDI::DataRowTypes

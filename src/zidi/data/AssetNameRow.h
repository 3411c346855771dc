#pragma once
// A row that names one asset by id. Several tables have this shape; each keeps
// a row type of its own (the tag) so that the typed table registry tells them
// apart, while the parse is written once.

#include "framework/data_table/DataRow.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Framework {
class BinaryWriter;
}

namespace ZIDI {

template <class Tag>
class AssetNameRow final : public Framework::DataRowBase {
public:
    int Id() const override { return m_Id; }
    const std::string& AssetName() const { return m_AssetName; }

    bool ParseDataRow(std::string_view dataRowString, const Framework::UserData& userData) override;
    bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                      const Framework::UserData& userData) override;
    // The byte form of the row (without its length prefix).
    void WriteDataRow(Framework::BinaryWriter& writer) const;

private:
    int m_Id = 0;
    std::string m_AssetName;
};

// The tags of the tables with this shape; the rows are defined for these only.
struct EntityTag;
struct LevelTag;
struct MusicTag;

extern template class AssetNameRow<EntityTag>;
extern template class AssetNameRow<LevelTag>;
extern template class AssetNameRow<MusicTag>;

}  // namespace ZIDI

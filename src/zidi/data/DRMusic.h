#pragma once
// A music track by music id.

#include "framework/data_table/DataRow.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Framework {
class BinaryWriter;
}

namespace ZIDI {

class DRMusic final : public Framework::DataRowBase {
public:
    int Id() const override { return m_Id; }
    // The music asset name (AssetUtility::GetMusicAsset).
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

}  // namespace ZIDI

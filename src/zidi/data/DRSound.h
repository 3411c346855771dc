#pragma once
// A sound effect by sound id.

#include "framework/data_table/DataRow.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Framework {
class BinaryWriter;
}

namespace ZIDI {

class DRSound final : public Framework::DataRowBase {
public:
    int Id() const override { return m_Id; }
    // The sound asset name (AssetUtility::GetSoundAsset).
    const std::string& AssetName() const { return m_AssetName; }
    // Play priority.
    int Priority() const { return m_Priority; }
    // Whether the sound loops.
    bool Loop() const { return m_Loop; }
    // Volume in its group, 0 to 1.
    float Volume() const { return m_Volume; }
    // 0 flat to 1 fully positional.
    float SpatialBlend() const { return m_SpatialBlend; }
    // Maximum hearing distance.
    float MaxDistance() const { return m_MaxDistance; }

    bool ParseDataRow(std::string_view dataRowString, const Framework::UserData& userData) override;
    bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                      const Framework::UserData& userData) override;
    // The byte form of the row (without its length prefix).
    void WriteDataRow(Framework::BinaryWriter& writer) const;

private:
    int m_Id = 0;
    std::string m_AssetName;
    int m_Priority = 0;
    bool m_Loop = false;
    float m_Volume = 0;
    float m_SpatialBlend = 0;
    float m_MaxDistance = 0;
};

}  // namespace ZIDI

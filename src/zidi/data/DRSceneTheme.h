#pragma once
// A visual theme of the level scenes.

#include "framework/data_table/DataRow.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Framework {
class BinaryWriter;
}

namespace ZIDI {

class DRSceneTheme final : public Framework::DataRowBase {
public:
    int Id() const override { return m_Id; }
    // Theme index 0 to 3.
    int ThemeIndex() const { return m_ThemeIndex; }
    // Camera background colour, "#rrggbb[aa]".
    const std::string& CameraColor() const { return m_CameraColor; }
    // Fog colour, "#rrggbb[aa]".
    const std::string& FogColor() const { return m_FogColor; }
    // Exponential fog density.
    float FogDensity() const { return m_FogDensity; }

    bool ParseDataRow(std::string_view dataRowString, const Framework::UserData& userData) override;
    bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                      const Framework::UserData& userData) override;
    // The byte form of the row (without its length prefix).
    void WriteDataRow(Framework::BinaryWriter& writer) const;

private:
    int m_Id = 0;
    int m_ThemeIndex = 0;
    std::string m_CameraColor;
    std::string m_FogColor;
    float m_FogDensity = 0;
};

}  // namespace ZIDI

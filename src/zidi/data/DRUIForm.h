#pragma once
// A UI form by UIFormId.

#include "framework/data_table/DataRow.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Framework {
class BinaryWriter;
}

namespace ZIDI {

class DRUIForm final : public Framework::DataRowBase {
public:
    int Id() const override { return m_Id; }
    // The form asset name (AssetUtility::GetUIFormAsset).
    const std::string& AssetName() const { return m_AssetName; }
    // The UI group the form opens in.
    const std::string& UIGroupName() const { return m_UIGroupName; }
    // Whether a second copy may open while one is open or loading.
    bool AllowMultiInstance() const { return m_AllowMultiInstance; }
    // Whether opening it pauses the forms it covers.
    bool PauseCoveredUIForm() const { return m_PauseCoveredUIForm; }

    bool ParseDataRow(std::string_view dataRowString, const Framework::UserData& userData) override;
    bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                      const Framework::UserData& userData) override;
    // The byte form of the row (without its length prefix).
    void WriteDataRow(Framework::BinaryWriter& writer) const;

private:
    int m_Id = 0;
    std::string m_AssetName;
    std::string m_UIGroupName;
    bool m_AllowMultiInstance = false;
    bool m_PauseCoveredUIForm = false;
};

}  // namespace ZIDI

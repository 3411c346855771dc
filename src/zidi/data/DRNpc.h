#pragma once
// Bystanders and police: what a follower of each type adds.

#include "framework/data_table/DataRow.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Framework {
class BinaryWriter;
}

namespace ZIDI {

class DRNpc final : public Framework::DataRowBase {
public:
    int Id() const override { return m_Id; }
    // A SceneNpcType value.
    int NpcType() const { return m_NpcType; }
    // Money a follower of this type adds.
    int AddMoney() const { return m_AddMoney; }
    // Speed bonus it adds.
    float AddSpeed() const { return m_AddSpeed; }

    bool ParseDataRow(std::string_view dataRowString, const Framework::UserData& userData) override;
    bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                      const Framework::UserData& userData) override;
    // The byte form of the row (without its length prefix).
    void WriteDataRow(Framework::BinaryWriter& writer) const;

private:
    int m_Id = 0;
    int m_NpcType = 0;
    int m_AddMoney = 0;
    float m_AddSpeed = 0;
};

}  // namespace ZIDI

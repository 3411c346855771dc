#pragma once
// A player set-up; the level game asks for 1000 (skin type "2") or 1001.

#include "framework/data_table/DataRow.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Framework {
class BinaryWriter;
}

namespace ZIDI {

class DRPlayer final : public Framework::DataRowBase {
public:
    int Id() const override { return m_Id; }
    // Entity type id of the player entity (an Entity row).
    int EntityId() const { return m_EntityId; }
    // The set-up's own number.
    int PlayerId() const { return m_PlayerId; }
    // A car id carried into the player's entity data.
    int CarId() const { return m_CarId; }
    // Running speed on foot.
    float MoveSpeed() const { return m_MoveSpeed; }
    // Speed in a car.
    float CarSpeed() const { return m_CarSpeed; }
    // Speed on a motorcycle.
    float MotorSpeed() const { return m_MotorSpeed; }

    bool ParseDataRow(std::string_view dataRowString, const Framework::UserData& userData) override;
    bool ParseDataRow(std::span<const std::uint8_t> dataRowBytes,
                      const Framework::UserData& userData) override;
    // The byte form of the row (without its length prefix).
    void WriteDataRow(Framework::BinaryWriter& writer) const;

private:
    int m_Id = 0;
    int m_EntityId = 0;
    int m_PlayerId = 0;
    int m_CarId = 0;
    float m_MoveSpeed = 0;
    float m_CarSpeed = 0;
    float m_MotorSpeed = 0;
};

}  // namespace ZIDI

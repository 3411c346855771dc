/*
 * Checks that a table in byte form is refused when a float in it is NaN or infinite. The text form
 * is converted to bytes first, one speed is overwritten in place, and the result goes through the
 * byte parser.
 */
#include "support/TestWorld.h"

#include "framework/data_table/BinaryReader.h"
#include "framework/data_table/DataTable.h"
#include "framework/data_table/DataTableReader.h"
#include "zidi/data/DRPlayer.h"
#include "zidi/data/DataRowTypes.h"
#include "zidi/data/DataTableBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

// The speeds 50 and 51 differ on purpose: the bytes of 51 are searched for to find the second row.
constexpr std::string_view kPlayers =
    "\t1000\tSkin type 2\t1\t1\t1\t50\t70\t62\n"
    "\t1001\tSkin type 3\t1\t2\t2\t51\t70\t62\n";

// The byte form of kPlayers with the second row's speed on foot replaced.
std::string PlayersWithSecondMoveSpeed(float moveSpeed) {
    std::string bytes;
    EXPECT_TRUE(ZIDI::DataTableBytes::ConvertTextToBytes("Player", kPlayers, bytes));
    // Relies on the float being stored as its four raw bytes in the host's order. The new value
    // has the same size, so the row's length stays right.
    const float original = 51.f;
    const std::size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&original), 4));
    EXPECT_NE(at, std::string::npos);
    std::memcpy(bytes.data() + at, &moveSpeed, sizeof moveSpeed);
    return bytes;
}

TEST(ByteTableValuesTest, ASpeedThatIsNotFiniteFailsTheTableAndKeepsTheRowsBefore) {
    using Limits = std::numeric_limits<float>;
    for (const float bad : {Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity()}) {
        ::Test::LogCapture log;
        // A new table for each bad value, so the count below covers one parse only. Its real type
        // is DataTable<DRPlayer>, which makes the static_cast below valid.
        const auto table = ZIDI::DataRowTypes::Find("ZIDI.DRPlayer")->createDetached();
        const std::string bytes = PlayersWithSecondMoveSpeed(bad);
        EXPECT_FALSE(Framework::DataTableReader::ParseBytes(*table, Framework::AsBytes(bytes), {}));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "is not a finite number"));
        auto& players = static_cast<Framework::DataTable<ZIDI::DRPlayer>&>(*table);
        // Row 1000 was added before row 1001 failed, and a failed parse does not take it back.
        ASSERT_EQ(players.Count(), 1u);
        EXPECT_EQ(players.GetDataRow(1000)->MoveSpeed(), 50.f);
    }
}

}  // namespace

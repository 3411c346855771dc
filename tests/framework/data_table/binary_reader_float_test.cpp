/*
 * Checks how floats pass through the binary reader: NaN and the infinities raise a format error,
 * and finite values written by the writer come back bit for bit.
 */
#include "framework/data_table/BinaryReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

using Framework::BinaryReader;
using Framework::BinaryWriter;

// Comparing bytes rather than floats tells -0 from 0, which compare equal, and lets a NaN be built
// into input data.
std::string BytesOf(float value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The byte form must refuse what the text form refuses: a broken ".bytes"
// table once brought a NaN speed into the game unnoticed.
TEST(BinaryReaderFloatTest, AFloatThatIsNotFiniteIsMalformed) {
    using Limits = std::numeric_limits<float>;
    for (const float bad : {Limits::quiet_NaN(), -Limits::quiet_NaN(), Limits::signaling_NaN(),
                            Limits::infinity(), -Limits::infinity()}) {
        const std::string bytes = BytesOf(bad);
        BinaryReader reader(Framework::AsBytes(bytes));
        EXPECT_THROW(reader.ReadSingle(), Framework::DataFormatError) << bad;
    }
}

TEST(BinaryReaderFloatTest, EveryFiniteFloatReadsBackExactly) {
    using Limits = std::numeric_limits<float>;
    // Covers both zeros, both ends of the range, the smallest subnormal and a negative smallest
    // normal value, so a reader that rounds or flushes would show.
    const float values[] = {
        0.f, -0.f, 50.f, Limits::max(), Limits::lowest(), Limits::denorm_min(), -Limits::min()};
    BinaryWriter writer;
    for (const float value : values)
        writer.WriteSingle(value);
    BinaryReader reader(Framework::AsBytes(writer.Bytes()));
    for (const float value : values)
        EXPECT_EQ(BytesOf(reader.ReadSingle()), BytesOf(value)) << value;
    EXPECT_EQ(reader.Remaining(), 0u);
}

}  // namespace

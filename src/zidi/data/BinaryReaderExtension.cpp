/*
 * Builds colours, rotations, rectangles, vectors and a tick count from the plain reads of a
 * Framework::BinaryReader. Each function moves the caller's reader past the parts of the value it
 * returns, so calls must follow the order in which the values were written. Nothing is kept
 * between calls.
 */
#include "zidi/data/BinaryReaderExtension.h"

#include "framework/data_table/BinaryReader.h"

namespace ZIDI::BinaryReaderExtension {

Engine::Color32 ReadColor32(Framework::BinaryReader& binaryReader) {
    const auto bytes = binaryReader.ReadBytes(4);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Each component is read in a statement of its own, which fixes the order in the stream; as
// arguments of an ordinary parenthesised call the reads could run in any order.
Engine::Color ReadColor(Framework::BinaryReader& binaryReader) {
    const float r = binaryReader.ReadSingle();
    const float g = binaryReader.ReadSingle();
    const float b = binaryReader.ReadSingle();
    const float a = binaryReader.ReadSingle();
    return {r, g, b, a};
}

std::int64_t ReadDateTime(Framework::BinaryReader& binaryReader) {
    return binaryReader.ReadInt64();
}

Engine::Quat ReadQuaternion(Framework::BinaryReader& binaryReader) {
    const float x = binaryReader.ReadSingle();
    const float y = binaryReader.ReadSingle();
    const float z = binaryReader.ReadSingle();
    const float w = binaryReader.ReadSingle();
    return {x, y, z, w};
}

// The last two floats are a size, not a second corner: 10, 20, 30, 40 gives a rectangle at (10,
// 20) that is 30 wide and 40 high.
Engine::Rect ReadRect(Framework::BinaryReader& binaryReader) {
    const float x = binaryReader.ReadSingle();
    const float y = binaryReader.ReadSingle();
    const float width = binaryReader.ReadSingle();
    const float height = binaryReader.ReadSingle();
    return {x, y, width, height};
}

Engine::Vec2 ReadVector2(Framework::BinaryReader& binaryReader) {
    const float x = binaryReader.ReadSingle();
    const float y = binaryReader.ReadSingle();
    return {x, y};
}

Engine::Vec3 ReadVector3(Framework::BinaryReader& binaryReader) {
    const float x = binaryReader.ReadSingle();
    const float y = binaryReader.ReadSingle();
    const float z = binaryReader.ReadSingle();
    return {x, y, z};
}

Engine::Vec4 ReadVector4(Framework::BinaryReader& binaryReader) {
    const float x = binaryReader.ReadSingle();
    const float y = binaryReader.ReadSingle();
    const float z = binaryReader.ReadSingle();
    const float w = binaryReader.ReadSingle();
    return {x, y, z, w};
}

}  // namespace ZIDI::BinaryReaderExtension

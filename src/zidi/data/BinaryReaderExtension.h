#pragma once
// Readers of composite values in their byte form, for row types that need
// them. Each raises Framework::DataFormatError when the range is too short.

#include "engine/core/Math.h"

#include <cstdint>

namespace Framework {
class BinaryReader;
}

namespace ZIDI::BinaryReaderExtension {

// 4 bytes r, g, b, a.
Engine::Color32 ReadColor32(Framework::BinaryReader& binaryReader);
// 4 floats r, g, b, a.
Engine::Color ReadColor(Framework::BinaryReader& binaryReader);
// A 64-bit little-endian tick count: 100 ns units since 0001-01-01.
std::int64_t ReadDateTime(Framework::BinaryReader& binaryReader);
Engine::Quat ReadQuaternion(Framework::BinaryReader& binaryReader);
Engine::Rect ReadRect(Framework::BinaryReader& binaryReader);
Engine::Vec2 ReadVector2(Framework::BinaryReader& binaryReader);
Engine::Vec3 ReadVector3(Framework::BinaryReader& binaryReader);
Engine::Vec4 ReadVector4(Framework::BinaryReader& binaryReader);

}  // namespace ZIDI::BinaryReaderExtension

#pragma once
// Value types the renderer shares with the scene side: a 4x4 matrix, boxes,
// rays. The matrix arithmetic lives in RenderTypes.cpp on glm so that this
// header stays light.

#include "engine/core/Math.h"

namespace Engine {

class Transform;

// Column-major, as OpenGL takes it: m[column * 4 + row].
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    static Mat4 FromTRS(Vec3 position, Quat rotation, Vec3 scale);
    // Left-handed (+z forward) perspective; depth maps near..far to -1..1.
    static Mat4 Perspective(float verticalFovDegrees, float aspect, float nearPlane,
                            float farPlane);
    // The world-to-camera matrix of a camera at `position` turned by `rotation`.
    static Mat4 LookFrom(Vec3 position, Quat rotation);
    // The object-to-world matrix of a transform, scale included.
    static Mat4 FromTransform(const Transform& transform);

    Mat4 Inverse() const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec4 TransformVec4(Vec4 v) const;
    friend Mat4 operator*(const Mat4& a, const Mat4& b);
};

// An axis-aligned box by centre and half sizes.
struct Bounds {
    Vec3 center{};
    Vec3 extents{};
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    // The box around this one after `matrix` moved, turned and scaled it.
    Bounds Transformed(const Mat4& matrix) const;
};

struct Ray {
    Vec3 origin{};
    Vec3 direction = Vec3::Forward();  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace Engine

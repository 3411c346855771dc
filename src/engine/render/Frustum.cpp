/*
 * Turns a view-projection matrix into six inward-facing planes with unit normals, then tests boxes
 * and points against them one plane at a time, stopping at the first plane that excludes them.
 */
#include "engine/render/Frustum.h"

#include <cmath>
#include <initializer_list>

namespace Engine {

Frustum Frustum::FromViewProjection(const Mat4& viewProjection) {
    // Each plane is the fourth row plus or minus one of the first three rows.
    const float* m = viewProjection.m;
    // The matrix is stored by columns, so a row's elements lie four floats apart.
    const auto row = [m](int r) { return Vec4{m[r], m[4 + r], m[8 + r], m[12 + r]}; };
    const Vec4 w = row(3);
    Frustum frustum;
    int index = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const Vec4 a = row(axis);
        for (const float sign : {1.f, -1.f}) {
            const Vec3 n{w.x + sign * a.x, w.y + sign * a.y, w.z + sign * a.z};
            const float d = w.w + sign * a.w;
            const float length = n.Magnitude();
            const float scale = length > 1e-12f ? 1.f / length : 0.f;
            frustum.planes_[index++] = {n * scale, d * scale};
        }
    }
    return frustum;
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Plane& p : planes_) {
        // The box's half-size along the normal: extents (1, 2, 3) against normal (0, 0, -1) reach
        // 3, so a centre up to 3 outside still intersects.
        const float reach = std::fabs(p.normal.x) * box.extents.x +
                            std::fabs(p.normal.y) * box.extents.y +
                            std::fabs(p.normal.z) * box.extents.z;
        if (Dot(p.normal, box.center) + p.distance + reach < 0)
            return false;
    }
    return true;
}

bool Frustum::Contains(Vec3 point) const {
    for (const Plane& p : planes_)
        if (Dot(p.normal, point) + p.distance < 0)
            return false;
    return true;
}

}  // namespace Engine

#pragma once
// The six planes of a camera's view volume, for deciding what to draw.

#include "engine/render/RenderTypes.h"

namespace Engine {

class Frustum {
public:
    // From a projection times view matrix whose depth maps to -1..1.
    static Frustum FromViewProjection(const Mat4& viewProjection);

    // False only when the box lies wholly outside one plane; boxes near a
    // corner of the volume may answer true though they are outside.
    bool Intersects(const Bounds& box) const;
    bool Contains(Vec3 point) const;

private:
    struct Plane {
        Vec3 normal{};
        float distance = 0;
    };
    Plane planes_[6];
};

}  // namespace Engine

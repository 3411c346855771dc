/*
 * Does the matrix products and inverses in glm, copying each Mat4 in and the result back; both
 * hold sixteen floats column by column, so nothing is transposed. Matrices act on column vectors,
 * so in a product the right-hand one applies first.
 */
#include "engine/render/RenderTypes.h"

#include "engine/scene/Transform.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>

namespace Engine {
namespace {

glm::mat4 ToGlm(const Mat4& m) {
    return glm::make_mat4(m.m);
}

Mat4 FromGlm(const glm::mat4& g) {
    Mat4 out;
    std::memcpy(out.m, glm::value_ptr(g), sizeof(out.m));
    return out;
}

glm::quat ToGlm(Quat q) {
    // glm's constructor takes w first.
    return glm::quat(q.w, q.x, q.y, q.z);
}

}  // namespace

Mat4 Mat4::FromTRS(Vec3 position, Quat rotation, Vec3 scale) {
    const glm::mat4 t =
        glm::translate(glm::mat4(1.f), glm::vec3(position.x, position.y, position.z));
    const glm::mat4 r = glm::mat4_cast(ToGlm(rotation));
    const glm::mat4 s = glm::scale(glm::mat4(1.f), glm::vec3(scale.x, scale.y, scale.z));
    // Scale, then turn, then move: scale 2 at position (5, 0, 0), unturned, takes (1, 0, 0) to (7,
    // 0, 0).
    return FromGlm(t * r * s);
}

Mat4 Mat4::Perspective(float verticalFovDegrees, float aspect, float nearPlane, float farPlane) {
    return FromGlm(
        glm::perspectiveLH_NO(verticalFovDegrees * kDegToRad, aspect, nearPlane, farPlane));
}

Mat4 Mat4::LookFrom(Vec3 position, Quat rotation) {
    // The conjugate undoes the turn only for a unit quaternion. The move comes first: an unturned
    // camera at z = -10 sees the origin at depth 10.
    const glm::mat4 r = glm::mat4_cast(glm::conjugate(ToGlm(rotation)));
    return FromGlm(
        r * glm::translate(glm::mat4(1.f), glm::vec3(-position.x, -position.y, -position.z)));
}

Mat4 Mat4::FromTransform(const Transform& transform) {
    // The lossy scale is exact for the unsheared hierarchies scenes use.
    return FromTRS(transform.Position(), transform.Rotation(), transform.LossyScale());
}

Mat4 Mat4::Inverse() const {
    return FromGlm(glm::inverse(ToGlm(*this)));
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
    const glm::vec4 r = ToGlm(*this) * glm::vec4(p.x, p.y, p.z, 1.f);
    // w is dropped without a divide, which suits moves, turns and scales; a projected point needs
    // TransformVec4.
    return {r.x, r.y, r.z};
}

Vec4 Mat4::TransformVec4(Vec4 v) const {
    const glm::vec4 r = ToGlm(*this) * glm::vec4(v.x, v.y, v.z, v.w);
    return {r.x, r.y, r.z, r.w};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    return FromGlm(ToGlm(a) * ToGlm(b));
}

Bounds Bounds::Transformed(const Mat4& matrix) const {
    // The new half sizes are the absolute rotated-and-scaled axes summed.
    const float* m = matrix.m;
    const Vec3 c = matrix.TransformPoint(center);
    Vec3 e;
    // Absolute values keep the sizes positive: a quarter turn about z makes half sizes (2, 1, 1)
    // into (1, 2, 1). The translation reaches only the centre.
    e.x = std::fabs(m[0]) * extents.x + std::fabs(m[4]) * extents.y + std::fabs(m[8]) * extents.z;
    e.y = std::fabs(m[1]) * extents.x + std::fabs(m[5]) * extents.y + std::fabs(m[9]) * extents.z;
    e.z = std::fabs(m[2]) * extents.x + std::fabs(m[6]) * extents.y + std::fabs(m[10]) * extents.z;
    return {c, e};
}

}  // namespace Engine

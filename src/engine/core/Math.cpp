/*
 * Builds, blends and measures rotations through glm, and parses hex colours. Quaternions pass into
 * glm through ToGlm and back through FromGlm, with degrees outside and radians inside. FromEuler
 * and ToEuler depend on the same order of turns, so a change to one needs the other. Nothing here
 * keeps state between calls.
 */
#include "engine/core/Math.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstring>

namespace Engine {
namespace {

glm::quat ToGlm(Quat q) {
    // This constructor takes w first, while Quat stores it last.
    return glm::quat(q.w, q.x, q.y, q.z);
}
Quat FromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

float NormalizeDegrees(float degrees) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below.
    float d = std::fmod(degrees, 360.f);
    if (d < 0)
        d += 360.f;
    // A tiny negative angle plus 360 can round to 360 itself; folding the top sliver to 0 keeps
    // the result below 360.
    if (d >= 360.f - 1e-4f)
        d = 0.f;
    return d;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

Quat Quat::FromEuler(Vec3 degrees) {
    const glm::quat yaw = glm::angleAxis(degrees.y * kDegToRad, glm::vec3(0, 1, 0));
    const glm::quat pitch = glm::angleAxis(degrees.x * kDegToRad, glm::vec3(1, 0, 0));
    const glm::quat roll = glm::angleAxis(degrees.z * kDegToRad, glm::vec3(0, 0, 1));
    // The rightmost factor turns first, hence roll, pitch, yaw.
    return FromGlm(yaw * pitch * roll);
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    const glm::vec3 a = glm::normalize(glm::vec3(axis.x, axis.y, axis.z));
    return FromGlm(glm::angleAxis(degrees * kDegToRad, a));
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.Normalized();
    if (f.SqrMagnitude() < 1e-12f)
        return Identity();
    Vec3 right = Cross(up, f);
    if (right.SqrMagnitude() < 1e-12f) {
        // Looking straight up or down: any right axis will do.
        right = Cross(Vec3::Forward(), f);
        // Reached when `up` is zero, or when both it and `forward` lie along z.
        if (right.SqrMagnitude() < 1e-12f)
            right = Vec3::Right();
    }
    right = right.Normalized();
    // Already unit length, since f and right are perpendicular unit vectors; quat_cast needs such
    // a basis.
    const Vec3 u = Cross(f, right);
    const glm::mat3 basis(glm::vec3(right.x, right.y, right.z), glm::vec3(u.x, u.y, u.z),
                          glm::vec3(f.x, f.y, f.z));
    return FromGlm(glm::normalize(glm::quat_cast(basis)));
}

Vec3 Quat::ToEuler() const {
    const glm::mat3 m = glm::mat3_cast(ToGlm(*this));
    // glm is column-major: m[col][row]. With R = Ry * Rx * Rz:
    // R(1,2) = -sin(pitch), R(0,2) = sin(yaw)cos(pitch), R(2,2) = cos(yaw)cos(pitch),
    // R(1,0) = cos(pitch)sin(roll), R(1,1) = cos(pitch)cos(roll).
    const float r12 = m[2][1];
    float pitch = 0, yaw = 0, roll = 0;
    // Near vertical, cos(pitch) approaches zero and the atan2 arguments below would be mostly
    // rounding noise.
    if (std::fabs(r12) < 0.99999f) {
        pitch = std::asin(-r12);
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        pitch = r12 < 0 ? 1.5707963f : -1.5707963f;
        // Only the combined turn can be recovered here: at pitch 90, yaw 30 and roll 10 come back
        // as yaw 20; at pitch -90, as yaw 40.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    return {NormalizeDegrees(pitch * kRadToDeg), NormalizeDegrees(yaw * kRadToDeg),
            NormalizeDegrees(roll * kRadToDeg)};
}

Quat operator*(Quat a, Quat b) {
    return FromGlm(ToGlm(a) * ToGlm(b));
}

Vec3 operator*(Quat q, Vec3 v) {
    const glm::vec3 r = ToGlm(q) * glm::vec3(v.x, v.y, v.z);
    return {r.x, r.y, r.z};
}

Quat Lerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    glm::quat qa = ToGlm(a);
    glm::quat qb = ToGlm(b);
    // q and -q are the same rotation; flipping one takes the shorter arc.
    if (glm::dot(qa, qb) < 0.f)
        qb = -qb;
    const glm::quat r = qa * (1.f - t) + qb * t;
    return FromGlm(glm::normalize(r));
}

Quat Slerp(Quat a, Quat b, float t) {
    // glm's slerp picks the shorter arc itself, so no flip is needed here.
    return FromGlm(glm::normalize(glm::slerp(ToGlm(a), ToGlm(b), Clamp01(t))));
}

float Angle(Quat a, Quat b) {
    // atan2 of the relative rotation stays precise for tiny angles, where acos does not.
    const glm::quat r = glm::inverse(ToGlm(a)) * ToGlm(b);
    const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // fabs treats q and -q alike, which keeps the angle within 0 to 180.
    return 2.f * std::atan2(s, std::fabs(r.w)) * kRadToDeg;
}

bool TryParseHtmlColor(const char* text, Color& out) {
    if (text == nullptr || text[0] != '#')
        return false;
    const size_t n = std::strlen(text + 1);
    const char* h = text + 1;
    // Checking all digits first means the lambdas below never see -1.
    for (size_t i = 0; i < n; ++i) {
        if (HexDigit(h[i]) < 0)
            return false;
    }
    auto pair = [&](size_t i) { return (HexDigit(h[i]) * 16 + HexDigit(h[i + 1])) / 255.f; };
    // Times 17 doubles the digit: 8 gives 136, the same as "88".
    auto single = [&](size_t i) { return HexDigit(h[i]) * 17 / 255.f; };
    switch (n) {
        case 3:
            out = {single(0), single(1), single(2), 1.f};
            return true;
        // Four digits are accepted too, the last being alpha.
        case 4:
            out = {single(0), single(1), single(2), single(3)};
            return true;
        case 6:
            out = {pair(0), pair(2), pair(4), 1.f};
            return true;
        case 8:
            out = {pair(0), pair(2), pair(4), pair(6)};
            return true;
        default:
            return false;
    }
}

}  // namespace Engine

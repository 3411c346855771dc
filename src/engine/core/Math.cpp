#include "engine/core/Math.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace Engine {
namespace {

glm::quat ToGlm(Quat q) {
    return glm::quat(q.w, q.x, q.y, q.z);
}
Quat FromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

float NormalizeDegrees(float degrees) {
    float d = std::fmod(degrees, 360.f);
    if (d < 0)
        d += 360.f;
    if (d >= 360.f - 1e-4f)
        d = 0.f;
    return d;
}

// glm::angleAxis, bit for bit, without its sine and cosine when the half
// angle is a zero: the sine of a zero is that zero (sign and all) and its
// cosine is 1. Most turns of a pose are about one or two axes, so most of the
// three angles of an Euler turn are zeros.
glm::quat TurnAbout(float radians, const glm::vec3& axis) {
    const float half = radians * 0.5f;
    if (half == 0.f)
        return {1.f, axis * half};
    return glm::angleAxis(radians, axis);
}

bool IsPositiveZero(float v) {
    return std::bit_cast<std::uint32_t>(v) == 0u;
}

// The Euler turns of a pose are mostly about one axis, the other two angles
// left at +0. glm's product of the three axis turns then changes no bit of
// the one that turns, as long as its sine and cosine are no zeros: it is that
// turn, with +0 on the other two axes (math_test holds it to glm's bits).
std::optional<Quat> TurnAboutOneAxis(Vec3 degrees) {
    const bool aboutX = IsPositiveZero(degrees.y) && IsPositiveZero(degrees.z);
    const bool aboutY = IsPositiveZero(degrees.x) && IsPositiveZero(degrees.z);
    const bool aboutZ = IsPositiveZero(degrees.x) && IsPositiveZero(degrees.y);
    if (!aboutX && !aboutY && !aboutZ)
        return std::nullopt;
    const float angle = aboutX ? degrees.x : (aboutY ? degrees.y : degrees.z);
    const float half = angle * kDegToRad * 0.5f;
    if (!std::isfinite(half))
        return std::nullopt;
    const float sine = std::sin(half);
    const float cosine = std::cos(half);
    if (sine == 0.f || cosine == 0.f)
        return std::nullopt;
    if (aboutX)
        return Quat{sine, 0.f, 0.f, cosine};
    if (aboutY)
        return Quat{0.f, sine, 0.f, cosine};
    return Quat{0.f, 0.f, sine, cosine};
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
    if (const std::optional<Quat> turn = TurnAboutOneAxis(degrees))
        return *turn;
    const glm::quat yaw = TurnAbout(degrees.y * kDegToRad, glm::vec3(0, 1, 0));
    const glm::quat pitch = TurnAbout(degrees.x * kDegToRad, glm::vec3(1, 0, 0));
    const glm::quat roll = TurnAbout(degrees.z * kDegToRad, glm::vec3(0, 0, 1));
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
        if (right.SqrMagnitude() < 1e-12f)
            right = Vec3::Right();
    }
    right = right.Normalized();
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
    if (std::fabs(r12) < 0.99999f) {
        pitch = std::asin(-r12);
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        pitch = r12 < 0 ? 1.5707963f : -1.5707963f;
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    return {NormalizeDegrees(pitch * kRadToDeg), NormalizeDegrees(yaw * kRadToDeg),
            NormalizeDegrees(roll * kRadToDeg)};
}

Quat Lerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    glm::quat qa = ToGlm(a);
    glm::quat qb = ToGlm(b);
    if (glm::dot(qa, qb) < 0.f)
        qb = -qb;
    const glm::quat r = qa * (1.f - t) + qb * t;
    return FromGlm(glm::normalize(r));
}

Quat Slerp(Quat a, Quat b, float t) {
    return FromGlm(glm::normalize(glm::slerp(ToGlm(a), ToGlm(b), Clamp01(t))));
}

float Angle(Quat a, Quat b) {
    // atan2 of the relative rotation stays precise for tiny angles, where acos does not.
    const glm::quat r = glm::inverse(ToGlm(a)) * ToGlm(b);
    const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.f * std::atan2(s, std::fabs(r.w)) * kRadToDeg;
}

bool TryParseHtmlColor(const char* text, Color& out) {
    if (text == nullptr || text[0] != '#')
        return false;
    const size_t n = std::strlen(text + 1);
    const char* h = text + 1;
    for (size_t i = 0; i < n; ++i) {
        if (HexDigit(h[i]) < 0)
            return false;
    }
    auto pair = [&](size_t i) { return (HexDigit(h[i]) * 16 + HexDigit(h[i + 1])) / 255.f; };
    auto single = [&](size_t i) { return HexDigit(h[i]) * 17 / 255.f; };
    switch (n) {
        case 3:
            out = {single(0), single(1), single(2), 1.f};
            return true;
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

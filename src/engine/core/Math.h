#pragma once
// Small value types for positions, rotations and colours. The heavy lifting
// (Euler conversion, look rotations, slerp) lives in Math.cpp on glm, so this
// header stays cheap to include everywhere. Quaternion products and
// normalisation are here, inline: every move of every transform and every
// bone of a pose runs them, and a call that hands a quaternion back passes it
// through memory. They are glm's formulas in glm's order of operations, so
// they give the very bits glm gives (math_test holds them to it).
//
// Axes: x right, y up, z forward. Euler angles are degrees, composed roll (z)
// first, then pitch (x), then yaw (y); a positive yaw turns +z towards +x.

#include <cmath>

namespace Engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr bool operator==(Vec2 a, Vec2 b) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend constexpr Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) = default;
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vec3 Normalized() const {
        const float m = Magnitude();
        return m > 1e-6f ? *this / m : Vec3{};
    }
};

constexpr float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline float Distance(Vec3 a, Vec3 b) {
    return (b - a).Magnitude();
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    friend constexpr bool operator==(Vec4 a, Vec4 b) = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend constexpr bool operator==(Rect a, Rect b) = default;
};

// A unit quaternion. Identity by default.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {}; }
    // Degrees, roll (z) first, then pitch (x), then yaw (y).
    static Quat FromEuler(Vec3 degrees);
    static Quat FromEuler(float pitch, float yaw, float roll) {
        return FromEuler({pitch, yaw, roll});
    }
    static Quat AngleAxis(float degrees, Vec3 axis);
    // The rotation whose forward (+z) points along `forward`, keeping `up` upwards.
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    // Euler degrees in [0, 360), the inverse of FromEuler.
    Vec3 ToEuler() const;
    Quat Inverse() const { return {-x, -y, -z, w}; }
    // Every rotation a transform takes is normalised, several times a step
    // for each member of a crowd: inline, with the same operations in the
    // same order as glm's normalize, so that the results are the same to the
    // bit. The identity when the length is not positive.
    Quat Normalized() const {
        const float length = std::sqrt((w * w + x * x) + (y * y + z * z));
        if (length <= 0.f)
            return Identity();
        const float inverse = 1.f / length;
        return {x * inverse, y * inverse, z * inverse, w * inverse};
    }
    // `a` after `b`: the turn `b`, then `a`.
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vec3 operator*(Quat q, Vec3 v) {
        const Vec3 axis{q.x, q.y, q.z};
        const Vec3 uv = Cross(axis, v);
        const Vec3 uuv = Cross(axis, uv);
        return v + ((uv * q.w) + uuv) * 2.f;
    }
    friend constexpr bool operator==(Quat a, Quat b) = default;
};

// Normalised linear interpolation along the shorter arc, t clamped to [0, 1].
Quat Lerp(Quat a, Quat b, float t);
Quat Slerp(Quat a, Quat b, float t);
float Angle(Quat a, Quat b);

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    friend constexpr bool operator==(Color a, Color b) = default;
};

constexpr Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// 8-bit colour, as 32-bit colour tables store it.
struct Color32 {
    unsigned char r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Color32 a, Color32 b) = default;
};

constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.f, 1.f);
}
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// Parses "#rgb", "#rrggbb" or "#rrggbbaa" (the leading '#' required). Leaves `out`
// untouched and answers false on anything else.
bool TryParseHtmlColor(const char* text, Color& out);

}  // namespace Engine

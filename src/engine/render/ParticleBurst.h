#pragma once
// A burst of particles drawn as camera-facing billboards. Play() throws out
// `count` particles at once from the object's position in random directions;
// each lives `lifetime` seconds of game time, shrinking towards `endSize` and
// fading towards `endColor`. With `loop` a new burst follows each one.
// Particles move in world space, so a moving object leaves them behind.
//
// Document fields: "count", "lifetime", "speed", "size", "endSize", "color",
// "endColor", "gravity", "loop", "playOnEnable".
//
// A burst throws out at most kMaxCount particles: the shipped effects use a
// few dozen, and a template asking for billions would otherwise take the
// memory of the whole device. A larger count plays kMaxCount, with a warning.

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/scene/Behaviour.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine {

class ParticleBurst final : public Behaviour {
public:
    struct Particle {
        Vec3 position{};
        Vec3 velocity{};
        float age = 0;
    };
    // What the renderer draws of one particle.
    struct Billboard {
        Vec3 position{};
        float size = 0;
        Color color{};
    };

    void Play();
    // Ends the burst at once: its particles vanish.
    void Stop();
    bool IsPlaying() const { return playing_; }

    static constexpr int kMaxCount = 1000;

    int Count() const { return count_; }
    // Clamped to 0 .. kMaxCount.
    void SetCount(int count);
    float Lifetime() const { return lifetime_; }
    void SetLifetime(float seconds) { lifetime_ = seconds > 1e-3f ? seconds : 1e-3f; }
    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    float Size() const { return size_; }
    void SetSize(float size) { size_ = size; }
    void SetEndSize(float size) { endSize_ = size; }
    Color GetColor() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    void SetEndColor(Color color) { endColor_ = color; }
    void SetGravity(float gravity) { gravity_ = gravity; }
    bool Loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    void SetPlayOnEnable(bool play) { playOnEnable_ = play; }

    const std::vector<Particle>& Particles() const { return particles_; }
    void AppendBillboards(std::vector<Billboard>& out) const;

    void ReadFields(const DocumentNode& fields) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrameUpdate() override;

private:
    void Emit();
    void Advance(float dt);
    void TakeCount(double asked, std::string_view askedText);

    int count_ = 16;
    float lifetime_ = 0.8f;
    float speed_ = 3.f;
    float size_ = 0.3f;
    float endSize_ = 0.1f;
    Color color_ = Color::White();
    Color endColor_{1, 1, 1, 0};
    float gravity_ = 0;
    bool loop_ = false;
    bool playOnEnable_ = false;

    bool playing_ = false;
    bool seeded_ = false;
    float burstAge_ = 0;
    std::vector<Particle> particles_;
    // Its own generator, so effects never shift the game's random draws.
    Random random_{0x9E3779B97F4A7C15ull};
};

}  // namespace Engine

/*
 * Simulates bursts of particles and hands them out as billboards. Play clears the old particles
 * and emits a new burst, each frame update then advances it while it plays, and AppendBillboards
 * turns the current particles into sizes and colours without changing them. Enabling may start a
 * burst and disabling ends it.
 */
#include "engine/render/ParticleBurst.h"

#include "engine/core/Log.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine {
namespace {

// "Root/Child/Object": a template's root carries the template's name.
std::string PathOf(const GameObject& object) {
    std::string path = object.Name();
    for (const Transform* t = object.GetTransform().Parent(); t != nullptr; t = t->Parent())
        path.insert(0, t->GetGameObject().Name() + "/");
    return path;
}

}  // namespace

void ParticleBurst::SetCount(int count) {
    TakeCount(count, std::to_string(count));
}

void ParticleBurst::TakeCount(double asked, std::string_view askedText) {
    // Compared as a double before the cast, because converting a value beyond an int's range is
    // undefined. Fractions are cut off, so 2.7 gives 2; negative numbers and NaN give 0.
    if (asked > kMaxCount) {
        Log::Warning("ParticleBurst on '" + PathOf(GetGameObject()) + "' asks for " +
                     std::string(askedText) + " particles; it plays at most " +
                     std::to_string(kMaxCount) + ".");
        count_ = kMaxCount;
        return;
    }
    count_ = asked > 0 ? static_cast<int>(asked) : 0;
}

void ParticleBurst::Play() {
    // Seeded once only: a replay carries on the random sequence, so it does not repeat the burst
    // before it.
    if (!seeded_) {
        // Bursts differ from each other, and from run to run only with the scene.
        random_.Seed(0x9E3779B97F4A7C15ull ^ (std::uint64_t{Id().index} << 20));
        seeded_ = true;
    }
    playing_ = true;
    burstAge_ = 0;
    particles_.clear();
    Emit();
}

void ParticleBurst::Stop() {
    playing_ = false;
    particles_.clear();
}

void ParticleBurst::Emit() {
    const Vec3 origin = GetTransform().Position();
    for (int i = 0; i < count_; ++i) {
        // A uniform direction on the sphere.
        const float z = random_.Range(-1.f, 1.f);
        const float angle = random_.Range(0.f, 6.2831853f);
        // With z uniform, the circle at that height has radius sqrt(1 - z * z), which keeps the
        // direction at unit length: z = 0.6 gives r = 0.8.
        const float r = std::sqrt(std::max(0.f, 1 - z * z));
        const Vec3 direction{r * std::cos(angle), r * std::sin(angle), z};
        const float speed = speed_ * random_.Range(0.5f, 1.f);
        particles_.push_back({origin, direction * speed, 0});
    }
}

void ParticleBurst::Advance(float dt) {
    for (Particle& p : particles_) {
        // Velocity changes before position, so gravity already counts in this step: gravity 10 and
        // dt 0.1 take 1 off the speed and 0.1 off the height.
        p.velocity.y -= gravity_ * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime_; });
    burstAge_ += dt;
    // The burst's age grows in step with its particles' ages, so the old ones have just been
    // erased when the next burst starts.
    if (loop_ && burstAge_ >= lifetime_) {
        burstAge_ = 0;
        Emit();
    }
    if (particles_.empty() && !loop_)
        playing_ = false;
}

void ParticleBurst::OnFrameUpdate() {
    if (playing_)
        Advance(World::Get().GetTime().deltaTime);
}

void ParticleBurst::OnEnable() {
    if (playOnEnable_)
        Play();
}

void ParticleBurst::OnDisable() {
    Stop();
}

void ParticleBurst::AppendBillboards(std::vector<Billboard>& out) const {
    for (const Particle& p : particles_) {
        // SetLifetime keeps the lifetime at 0.001 or more, so this never divides by zero.
        const float t = Clamp01(p.age / lifetime_);
        out.push_back({p.position, LerpUnclamped(size_, endSize_, t), Lerp(color_, endColor_, t)});
    }
}

void ParticleBurst::ReadFields(const DocumentNode& fields) {
    // Read as a float, so that a count beyond an int's range is clamped too
    // rather than kept at the default without a word.
    const DocumentNode count = fields["count"];
    if (count.IsNumber())
        TakeCount(count.AsFloat(static_cast<float>(count_)), count.Dump());
    SetLifetime(fields.GetFloat("lifetime", lifetime_));
    speed_ = fields.GetFloat("speed", speed_);
    size_ = fields.GetFloat("size", size_);
    // A size given without an end size holds for the whole life, so this must follow the reading
    // of size.
    endSize_ = fields.GetFloat("endSize", fields.Has("size") ? size_ : endSize_);
    color_ = fields.GetColor("color", color_);
    // Defaults to the colour just read with zero alpha, so particles fade out in their own hue.
    endColor_ = fields.GetColor("endColor", {color_.r, color_.g, color_.b, 0});
    gravity_ = fields.GetFloat("gravity", gravity_);
    loop_ = fields.GetBool("loop", loop_);
    playOnEnable_ = fields.GetBool("playOnEnable", playOnEnable_);
}

}  // namespace Engine

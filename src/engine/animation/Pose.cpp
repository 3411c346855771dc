/*
 * Computes body poses from formulas instead of stored clips. SamplePose turns a state's normalised
 * time into a position within one pass and hands it to the builder of the pose family, which
 * starts from a default Pose and sets bone angles in degrees and hip offsets scaled by body
 * height. Builders share layers such as Breathe, RunLegs and AimArms; some add to a bone and
 * others overwrite it, so their order matters. Nothing is kept between calls, so equal inputs give
 * equal poses. BlendPoses mixes two results for a cross-fade, and DefaultPoseFamily picks a family
 * from a state's name.
 */
#include "engine/animation/Pose.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace Engine {

namespace {

// One full turn, so sin(kTau * phase) completes one cycle per pass and ends where it began.
constexpr float kTau = 6.28318530718f;
constexpr float kPi = 3.14159265359f;

// Indexed by the enum's value and cast back to it when parsing, so the order must be that of the
// PoseFamily enumerators.
constexpr std::array<std::string_view, kPoseFamilyCount> kFamilyNames = {
    "Stand", "Walk",   "Run",     "StrikeLeft", "StrikeRight", "StrikeBoth",
    "Fall",  "Drive",  "Kick",    "Surrender",  "LookAround",  "Leap",
    "Aim",   "RunAim", "Stagger", "Phone",
};

// Indexed by the value of Bone, so the order must match that enum as well.
constexpr std::array<std::string_view, kBoneCount> kBoneNames = {"Hips", "Spine", "Head", "ArmL",
                                                                 "ArmR", "LegL",  "LegR"};

// Eases in and out with zero slope at both ends: 0.25 gives about 0.16 and 0.5 gives 0.5. The
// clamp lets callers pass ratios beyond 1, which then hold at 1.
float Smooth(float t) {
    const float c = Clamp01(t);
    return c * c * (3.f - 2.f * c);
}

// Rises to 1 over the first `attack` of the pass, then eases back to `rest`.
float Strike(float t, float attack, float rest) {
    // `attack` must lie strictly between 0 and 1, as both it and 1 - attack are divisors.
    if (t < attack)
        return Smooth(t / attack);
    // With attack 0.3 and rest 0.2, the value is 1 at t = 0.3, 0.6 at t = 0.65 and 0.2 at t = 1.
    return 1.f - (1.f - rest) * Smooth((t - attack) / (1.f - attack));
}

// Hanging limbs swing their tip forward (+z) with a negative pitch; upright
// bones (spine, head, hips) lean forward with a positive one.
Vec3 Swing(float forwardDegrees) {
    return {-forwardDegrees, 0, 0};
}
// Raising a limb sideways: the left one turns towards -x, the right one towards +x.
float OutL(float degrees) {
    return -degrees;
}
float OutR(float degrees) {
    return degrees;
}

// Adds to the pose, so it can lie under other movement. The arms hang 4 degrees out and drift
// between 2.5 and 5.5.
void Breathe(Pose& pose, float phase) {
    const float breath = std::sin(kTau * phase);
    pose[Bone::Spine].euler.x += 1.5f * breath;
    pose[Bone::ArmL].euler.z += OutL(4.f + 1.5f * breath);
    pose[Bone::ArmR].euler.z += OutR(4.f + 1.5f * breath);
}

// Legs and arms swinging in opposition, one stride of each leg per pass.
void Stride(Pose& pose, float phase, float legDegrees, float armDegrees, float bob, float height) {
    // Zero at the start and middle of the pass; at phase 0.25 the left leg is fully forward and
    // the right fully back, and at 0.75 they have changed places.
    const float swing = std::sin(kTau * phase);
    pose[Bone::LegL].euler += Swing(legDegrees * swing);
    pose[Bone::LegR].euler += Swing(-legDegrees * swing);
    // The signs are opposite to those of the legs, so each arm swings against the leg on its own
    // side.
    pose[Bone::ArmL].euler += Swing(-armDegrees * swing);
    pose[Bone::ArmR].euler += Swing(armDegrees * swing);
    // The body is highest when the legs pass each other, twice a pass.
    pose[Bone::Hips].offset.y += bob * height * std::abs(std::cos(kTau * phase));
    // The hips turn with the stride by 15% of the leg angle, 7.5 degrees for a run's 50.
    pose[Bone::Hips].euler.y += 0.15f * legDegrees * swing;
}

// Shared by all the running families, so their legs agree at equal phases.
void RunLegs(Pose& pose, float phase, float height) {
    Stride(pose, phase, 50.f, 55.f, 0.04f, height);
    pose[Bone::Spine].euler.x += 15.f;
    pose[Bone::Head].euler.x -= 8.f;
}

// Assigns instead of adding, so it wipes any arm swing or breathing already in the pose and has to
// be called after those layers.
void AimArms(Pose& pose) {
    pose[Bone::ArmL].euler = {-85.f, 20.f, 0.f};
    pose[Bone::ArmR].euler = {-90.f, -5.f, 0.f};
}

Pose Stand(float phase) {
    Pose pose;
    Breathe(pose, phase);
    return pose;
}

Pose Walk(float phase, float height) {
    Pose pose;
    Stride(pose, phase, 25.f, 20.f, 0.015f, height);
    return pose;
}

Pose Run(float phase, float height) {
    Pose pose;
    RunLegs(pose, phase, height);
    return pose;
}

// The strike is thrown while running on: the legs keep their stride.
Pose StrikeOneSide(float t, float height, bool left) {
    Pose pose;
    // Goes first because both arms are overwritten below, while the spine keeps the running lean
    // and only gains a twist.
    RunLegs(pose, t, height);
    // The blow lands at 30% of the pass and settles at a fifth of its strength, so the hitting arm
    // ends at 19 of its 95 degrees.
    const float k = Strike(t, 0.3f, 0.2f);
    BonePose& hitting = pose[left ? Bone::ArmL : Bone::ArmR];
    BonePose& other = pose[left ? Bone::ArmR : Bone::ArmL];
    // Both the swing and the sideways lift scale with k, so the arm starts the pass hanging
    // straight down.
    hitting.euler = Swing(95.f * k) + Vec3{0, 0, (left ? OutL(15.f) : OutR(15.f)) * k};
    other.euler = Swing(-30.f * k);
    pose[Bone::Spine].euler.y += (left ? -25.f : 25.f) * k;
    return pose;
}

Pose StrikeBoth(float t, float height) {
    Pose pose;
    RunLegs(pose, t, height);
    const float k = Strike(t, 0.3f, 0.2f);
    // A negative outward angle turns each arm inwards, bringing the two together in front.
    pose[Bone::ArmL].euler = Swing(95.f * k) + Vec3{0, 0, OutL(-10.f) * k};
    pose[Bone::ArmR].euler = Swing(95.f * k) + Vec3{0, 0, OutR(-10.f) * k};
    pose[Bone::Spine].euler.x += 10.f * k;
    return pose;
}

Pose Fall(float t, float height) {
    Pose pose;
    // The fall is complete at half the pass. The rest is spent lying still, and since this family
    // does not cycle, the body stays down.
    const float k = Smooth(t / 0.5f);
    // Over onto the back, down to the ground, limbs thrown out.
    pose[Bone::Hips].euler.x = -88.f * k;
    pose[Bone::Hips].offset.y = -0.42f * height * k;
    pose[Bone::Head].euler.x = -15.f * k;
    pose[Bone::ArmL].euler.z = OutL(70.f * k);
    pose[Bone::ArmR].euler.z = OutR(70.f * k);
    pose[Bone::LegL].euler.z = OutL(12.f * k);
    pose[Bone::LegR].euler.z = OutR(12.f * k);
    return pose;
}

Pose Drive(float phase, float height) {
    Pose pose;
    // One sway of the wheel per pass: the arms move in opposition between 55 and 65 degrees, and
    // the head turns along by up to 3.
    const float steer = std::sin(kTau * phase);
    pose[Bone::Hips].offset.y = -0.12f * height;
    pose[Bone::LegL].euler = Swing(80.f);
    pose[Bone::LegR].euler = Swing(80.f);
    pose[Bone::ArmL].euler = Swing(60.f + 5.f * steer);
    pose[Bone::ArmR].euler = Swing(60.f - 5.f * steer);
    pose[Bone::Spine].euler.x = 12.f;
    pose[Bone::Head].euler.y = 3.f * steer;
    return pose;
}

Pose Kick(float t) {
    Pose pose;
    float leg = 0;
    // Wind-up to -30 degrees, a quick swing to 100, then a slow return to 0. Each segment begins
    // at the value where the last one ended, so the leg never jumps; at t = 0.4 it is at 35.
    if (t < 0.3f) {
        leg = -30.f * Smooth(t / 0.3f);
    } else if (t < 0.5f) {
        leg = -30.f + 130.f * Smooth((t - 0.3f) / 0.2f);
    } else {
        leg = 100.f * (1.f - Smooth((t - 0.5f) / 0.5f));
    }
    // Zero at both ends of the pass and 1 in the middle, so the arms spread for the kick and come
    // back down.
    const float balance = std::sin(kPi * Clamp01(t));
    pose[Bone::LegR].euler = Swing(leg);
    // The max keeps the spine upright during the wind-up, when the leg angle is negative; at the
    // full 100 degrees the lean back is 12.
    pose[Bone::Spine].euler.x = -12.f * std::max(0.f, leg) / 100.f;
    pose[Bone::ArmL].euler.z = OutL(35.f * balance);
    pose[Bone::ArmR].euler.z = OutR(35.f * balance);
    return pose;
}

Pose Surrender(float t) {
    Pose pose;
    // The hands are up after 35% of the pass and stay there.
    const float k = Smooth(t / 0.35f);
    pose[Bone::ArmL].euler.z = OutL(165.f * k);
    pose[Bone::ArmR].euler.z = OutR(165.f * k);
    pose[Bone::Head].euler.x = 15.f * k;
    pose[Bone::Spine].euler.x = 5.f * k;
    return pose;
}

Pose LookAround(float phase) {
    Pose pose;
    // Two breaths for each look from side to side. The phase may run to 2 because the sine
    // repeats.
    Breathe(pose, phase * 2.f);
    const float look = std::sin(kTau * phase);
    pose[Bone::Head].euler.y = 55.f * look;
    pose[Bone::Head].euler.x = -5.f;
    // Breathing moves the spine only in x, so assigning y loses nothing.
    pose[Bone::Spine].euler.y = 20.f * look;
    return pose;
}

Pose Leap(float t, float height) {
    Pose pose;
    const float k = Smooth(t / 0.3f);
    pose[Bone::Hips].euler.x = 55.f * k;
    // The lift is an arc that is back at 0 when the pass ends, while the stretched-out angles
    // above and below are held.
    pose[Bone::Hips].offset.y = 0.1f * height * std::sin(kPi * Clamp01(t));
    pose[Bone::ArmL].euler = Swing(160.f * k);
    pose[Bone::ArmR].euler = Swing(160.f * k);
    pose[Bone::LegL].euler = Swing(-25.f * k);
    pose[Bone::LegR].euler = Swing(-35.f * k);
    pose[Bone::Head].euler.x = -30.f * k;
    return pose;
}

Pose Aim(float phase) {
    Pose pose;
    Breathe(pose, phase);
    // Replaces the arm part of the breathing, so the aim stays steady and only the spine still
    // moves.
    AimArms(pose);
    pose[Bone::Head].euler.x = 5.f;
    return pose;
}

Pose RunAim(float phase, float height) {
    Pose pose;
    RunLegs(pose, phase, height);
    AimArms(pose);
    // Overwrites the 15 degree lean from RunLegs with 10; the head keeps the tilt set there.
    pose[Bone::Spine].euler.x = 10.f;
    return pose;
}

Pose Stagger(float t, float height) {
    Pose pose;
    // A rest of 0 brings every bone back to neutral by the end, after a peak at 20% of the pass.
    const float k = Strike(t, 0.2f, 0.f);
    pose[Bone::Spine].euler.x = -25.f * k;
    pose[Bone::Head].euler.x = -20.f * k;
    pose[Bone::ArmL].euler = Swing(20.f * k) + Vec3{0, 0, OutL(40.f) * k};
    pose[Bone::ArmR].euler = Swing(20.f * k) + Vec3{0, 0, OutR(40.f) * k};
    pose[Bone::Hips].offset.z = -0.05f * height * k;
    return pose;
}

Pose Phone(float phase) {
    Pose pose;
    // The right arm is assigned afterwards and so holds still, while the left one goes on
    // breathing.
    Breathe(pose, phase);
    // The hand held at the ear.
    pose[Bone::ArmR].euler = Swing(150.f) + Vec3{0, 0, OutR(-20.f)};
    pose[Bone::Head].euler.z = -10.f;
    return pose;
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values other than EOF, so each char goes in as an
    // unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

struct NameRule {
    std::string_view fragment;  // lower case
    PoseFamily family;
};

// First match wins, so the longer and more telling fragments come first
// ("beattack" before "attack", "jumpcar" must leap rather than drive).
constexpr NameRule kNameRules[] = {
    {"beattack", PoseFamily::Stagger},
    {"behit", PoseFamily::Stagger},
    {"hurt", PoseFamily::Stagger},
    {"death", PoseFamily::Fall},
    {"dead", PoseFamily::Fall},
    {"fall", PoseFamily::Fall},
    {"surrender", PoseFamily::Surrender},
    {"kick", PoseFamily::Kick},
    {"hitl", PoseFamily::StrikeLeft},
    {"hitr", PoseFamily::StrikeRight},
    {"hitm", PoseFamily::StrikeBoth},
    {"hit", PoseFamily::StrikeBoth},
    {"swoop", PoseFamily::Leap},
    {"jump", PoseFamily::Leap},
    {"leap", PoseFamily::Leap},
    {"flip", PoseFamily::Leap},
    {"drive", PoseFamily::Drive},
    {"bike", PoseFamily::Drive},
    {"ride", PoseFamily::Drive},
    {"aming", PoseFamily::Aim},
    {"aim", PoseFamily::Aim},
    {"attack", PoseFamily::RunAim},
    {"look", PoseFamily::LookAround},
    {"cell", PoseFamily::Phone},
    {"phone", PoseFamily::Phone},
    {"run", PoseFamily::Run},
    {"walk", PoseFamily::Walk},
    {"move", PoseFamily::Walk},
};

}  // namespace

std::string_view PoseFamilyName(PoseFamily family) {
    return kFamilyNames[static_cast<std::size_t>(family)];
}

// The match is exact, case included, and `out` is left untouched on failure.
bool TryParsePoseFamily(std::string_view name, PoseFamily& out) {
    for (std::size_t i = 0; i < kFamilyNames.size(); ++i) {
        if (kFamilyNames[i] == name) {
            out = static_cast<PoseFamily>(i);
            return true;
        }
    }
    return false;
}

std::string_view BoneName(Bone bone) {
    return kBoneNames[static_cast<std::size_t>(bone)];
}

// A fragment counts anywhere in the name, whatever its case: "Ani_Player2Run1" gives Run, but
// "RunAttack" gives RunAim because "attack" stands above "run" in the table. A name without a
// known fragment gives Stand.
PoseFamily DefaultPoseFamily(std::string_view stateName) {
    const std::string lowered = Lowered(stateName);
    for (const NameRule& rule : kNameRules) {
        if (lowered.find(rule.fragment) != std::string::npos)
            return rule.family;
    }
    return PoseFamily::Stand;
}

// Cyclic families end a pass in the pose they began it with, so they can wrap; the others hold
// their last pose. A family added to the enum counts as non-cyclic until it is listed here.
bool IsCyclicPoseFamily(PoseFamily family) {
    switch (family) {
        case PoseFamily::Stand:
        case PoseFamily::Walk:
        case PoseFamily::Run:
        case PoseFamily::Drive:
        case PoseFamily::LookAround:
        case PoseFamily::Aim:
        case PoseFamily::RunAim:
        case PoseFamily::Phone:
            return true;
        default:
            return false;
    }
}

Pose SamplePose(PoseFamily family, float normalizedTime, float height) {
    // Infinity minus its own floor is NaN, which would spread to every angle.
    const float time = std::isfinite(normalizedTime) ? normalizedTime : 0.f;
    // A time of 2.25 becomes 0.25 in a cyclic family and 1 in any other. Floor rounds down, so
    // -0.25 wraps to 0.75.
    const float t = IsCyclicPoseFamily(family) ? time - std::floor(time) : Clamp01(time);
    switch (family) {
        case PoseFamily::Stand:
            return Stand(t);
        case PoseFamily::Walk:
            return Walk(t, height);
        case PoseFamily::Run:
            return Run(t, height);
        case PoseFamily::StrikeLeft:
            return StrikeOneSide(t, height, true);
        case PoseFamily::StrikeRight:
            return StrikeOneSide(t, height, false);
        case PoseFamily::StrikeBoth:
            return StrikeBoth(t, height);
        case PoseFamily::Fall:
            return Fall(t, height);
        case PoseFamily::Drive:
            return Drive(t, height);
        case PoseFamily::Kick:
            return Kick(t);
        case PoseFamily::Surrender:
            return Surrender(t);
        case PoseFamily::LookAround:
            return LookAround(t);
        case PoseFamily::Leap:
            return Leap(t, height);
        case PoseFamily::Aim:
            return Aim(t);
        case PoseFamily::RunAim:
            return RunAim(t, height);
        case PoseFamily::Stagger:
            return Stagger(t, height);
        case PoseFamily::Phone:
            return Phone(t);
    }
    // Reached only by a value that is none of the enumerators above.
    return Stand(t);
}

// Weight 0 gives `from` and 1 gives `to`. Angles are mixed as plain numbers, not along the
// shortest rotation: from upright hips to a fallen -88 degrees, a weight of 0.25 gives -22.
Pose BlendPoses(const Pose& from, const Pose& to, float weight) {
    const float w = Clamp01(weight);
    Pose out;
    for (std::size_t i = 0; i < kBoneCount; ++i) {
        out.bones[i].euler = Lerp(from.bones[i].euler, to.bones[i].euler, w);
        out.bones[i].offset = Lerp(from.bones[i].offset, to.bones[i].offset, w);
    }
    return out;
}

}  // namespace Engine

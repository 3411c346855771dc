/*
 * Runs the level objects that move or react to the player: a swinging wheel, speed bonuses and
 * vehicles. Most of the work is the police car, whose touch query starts a chain of delayed steps:
 * StartChase, MeasureCanHit, JudgeArrest, CutIn and Arrest. Each step after the start looks the
 * player up afresh, because the data it gets is a snapshot. Callbacks hold a Ref instead of a bare
 * pointer, so a step whose car has been destroyed in the meantime does nothing.
 */
#include "zidi/npc/LevelObjects.h"

#include "engine/animation/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "framework/config/ConfigComponent.h"
#include "framework/core/Log.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/IEnumeratorHelper.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"

#include <string_view>

namespace ZIDI {

namespace {

float FixedStep() {
    return Engine::World::Get().GetTime().fixedDeltaTime;
}

// Bonuses are authored configuration, read at every query so that a reloaded
// configuration takes effect at once.
float ConfigFloat(std::string_view name) {
    const Framework::ConfigComponent* config = GameEntry::Config();
    if (config == nullptr) {
        Framework::Log::Warning("Config is not ready; '{0}' reads as 0.", name);
        return 0;
    }
    return config->GetFloat(name);
}

// The world x of a marker child, or `fallback` when the marker is missing.
float MarkerX(const Engine::Transform& parent, std::string_view name, float fallback) {
    const Engine::Transform* marker = parent.Find(name);
    return marker != nullptr ? marker->Position().x : fallback;
}

}  // namespace

// --- gear wheel ---

CheckObstacleType SceneGearwheel::GetCheckObstacleType() {
    m_IsDead = true;
    return CheckObstacleType::Wheel;
}

void SceneGearwheel::OnStart() {
    const Engine::Transform& own = GetTransform();
    m_Wheel = own.Find("Wheel");
    // The current field value is the fallback, so a wheel without markers swings between -1 and 1
    // in world x.
    m_MaxX = MarkerX(own, "MaxX", m_MaxX);
    m_MinX = MarkerX(own, "MinX", m_MinX);
}

void SceneGearwheel::OnFrameUpdate() {
    Engine::Transform* wheel = m_Wheel.Get();
    if (m_IsDead || wheel == nullptr)
        return;
    Spin(*wheel);
    // The direction is settled before the move, so a wheel that has overshot a bound turns back in
    // the same frame and is never more than one step outside.
    TurnAtBounds(*wheel);
    if (m_MinX != m_MaxX)
        Swing(*wheel);
}

void SceneGearwheel::Spin(Engine::Transform& wheel) const {
    // Per frame, not per second: the spin is a look, not a timing.
    wheel.Rotate({0, 0, 8.f * static_cast<float>(dir)}, true);
}

void SceneGearwheel::TurnAtBounds(const Engine::Transform& wheel) {
    const float x = wheel.Position().x;
    // With bounds -1 and 1, a wheel at -1.05 turns right and one at exactly 1 turns left. Between
    // the bounds dir keeps its value, which also decides which way the wheel spins.
    if (x < m_MinX)
        dir = 1;
    if (x >= m_MaxX)
        dir = -1;
}

void SceneGearwheel::Swing(Engine::Transform& wheel) const {
    wheel.Translate(Engine::Vec3::Right() * (m_MoveSpeed * static_cast<float>(dir) * FixedStep()),
                    false);
}

// --- boosters ---

float SceneAccelerate::IGetSpeedNum() {
    GetGameObject().SetActive(false);
    return ConfigFloat("AddSpeed.Accelerate");
}

float SceneAccelerationRoad::IGetSpeedNum() {
    return ConfigFloat("AddSpeed.Road");
}

void SceneAccelerationRoad::OnStart() {
    // Without a "Road" descendant the reference stays empty and the frame update leaves early; the
    // bonus does not depend on it.
    if (const Engine::Transform* road = GetTransform().FindDescendant("Road"))
        m_RoadMesh = road->GetGameObject().GetComponent<Engine::MeshRenderer>();
}

void SceneAccelerationRoad::OnFrameUpdate() {
    Engine::MeshRenderer* mesh = m_RoadMesh.Get();
    if (mesh == nullptr)
        return;
    addDt += FixedStep();
    // The offset is set from the total time, not added to the last one: after 0.5 s it is -1, one
    // whole texture length.
    mesh->GetMaterial().SetTextureOffset(Engine::Material::kMainTexture, {0, -2.f * addDt});
}

// --- vehicles ---

std::optional<ChasedPlayer> FindCurrentLevelPlayer() {
    const Game* game = Game::Find();
    const GameBase* mode = game != nullptr ? game->CurrentGame() : nullptr;
    PlayerRootEntity* player = mode != nullptr ? mode->PlayerRoot() : nullptr;
    if (player == nullptr)
        return std::nullopt;
    // The closure may be called after the player is gone, so it goes through this handle. The
    // state and bonus below are copies taken now and do not follow later changes.
    const Engine::Ref<PlayerRootEntity> handle(player);
    return ChasedPlayer{
        .transform = &player->GetTransform(),
        .state = player->CurPlayerState(),
        .speedBonus = player->GetAddSpeed(),
        .beCatched =
            [handle] {
                if (PlayerRootEntity* caught = handle.Get())
                    caught->JudgeBeCatched();
            },
    };
}

void SceneVehicle::OnStart() {
    // The exact object name decides the type; with any other name it stays None.
    const std::string& name = GetGameObject().Name();
    if (name == "SportsCars") {
        type = CheckObstacleType::Car;
    } else if (name == "Motorcycle") {
        type = CheckObstacleType::Motor;
    } else if (name == "PoliceCar") {
        type = CheckObstacleType::PoliceCar;
        PoliceMan = GetTransform().FindDescendant("PoliceMan");
        if (Engine::Transform* man = PoliceMan.Get())
            man->GetGameObject().SetActive(false);
    }
}

CheckObstacleType SceneVehicle::GetCheckObstacleType() {
    if (IsUser)
        return CheckObstacleType::None;
    if (type == CheckObstacleType::PoliceCar) {
        const std::optional<ChasedPlayer> player = FindPlayer();
        // Returning before IsUser is set leaves the car unused, so a player who touches it while
        // not on foot can still set off the chase by a later touch on foot.
        if (!player || player->state != PlayerState::Body)
            return CheckObstacleType::None;
        const Engine::Ref<SceneVehicle> self(this);
        IEnumeratorHelper::Instance().DelayCallback(kChaseDelay, [self] {
            if (SceneVehicle* car = self.Get())
                car->StartChase();
        });
    } else {
        GetGameObject().SetActive(false);
    }
    IsUser = true;
    return type;
}

void SceneVehicle::OnPhysicsStep() {
    if (IsMove)
        GetTransform().Translate(Engine::Vec3::Forward() * (MoveSpeed * FixedStep()), true);
}

std::optional<ChasedPlayer> SceneVehicle::FindPlayer() const {
    return m_FindPlayer ? m_FindPlayer() : FindCurrentLevelPlayer();
}

void SceneVehicle::StartChase() {
    // Counted from the touch, the car starts at 1 s, the bonus is measured at 2.5 s and the arrest
    // is decided at 3.5 s. At speed 15 the car covers about 37.5 units in those 2.5 s of driving.
    IsMove = true;
    const Engine::Ref<SceneVehicle> self(this);
    IEnumeratorHelper& delays = IEnumeratorHelper::Instance();
    delays.DelayCallback(kCanHitDelay, [self] {
        if (SceneVehicle* car = self.Get())
            car->MeasureCanHit();
    });
    delays.DelayCallback(kArrestDelay, [self] {
        if (SceneVehicle* car = self.Get())
            car->JudgeArrest();
    });
}

void SceneVehicle::MeasureCanHit() {
    const std::optional<ChasedPlayer> player = FindPlayer();
    // This is the first of two bonus checks. JudgeArrest looks again one second later, so a player
    // escapes by having a bonus at either moment.
    IsCanHit = player.has_value() && player->speedBonus == 0;
}

void SceneVehicle::JudgeArrest() {
    // Stopped first, whatever the verdict: otherwise the physics step would go on pushing the car
    // while the CutIn tween moves it.
    IsMove = false;
    const std::optional<ChasedPlayer> player = FindPlayer();
    const bool catchable = IsCanHit && player && player->transform != nullptr &&
                           player->state == PlayerState::Body &&
                           Game::Instance().State != GameState::Finish && player->speedBonus == 0;
    if (catchable)
        CutIn(*player);
}

void SceneVehicle::CutIn(const ChasedPlayer& player) {
    // The goal is fixed when the cut-in starts and is not corrected for what the player does
    // during its 0.4 s.
    const Engine::Vec3 goal = player.transform->Position() + Engine::Vec3::Forward() * kCutInAhead;
    Engine::Transform& car = GetTransform();
    Engine::Tweens::LookAt(car, goal, kCutInSeconds);
    const Engine::Ref<SceneVehicle> self(this);
    Engine::Tweens::MoveTo(car, goal, kCutInSeconds).OnComplete([self] {
        if (SceneVehicle* vehicle = self.Get())
            vehicle->Arrest();
    });
}

void SceneVehicle::Arrest() {
    // Looked up again because the player may have changed or gone during the cut-in. The policeman
    // appears and aims even without a player; only the turn and the arrest need one.
    const std::optional<ChasedPlayer> player = FindPlayer();
    if (Engine::Transform* man = PoliceMan.Get()) {
        man->GetGameObject().SetActive(true);
        if (player && player->transform != nullptr)
            man->LookAt(*player->transform);
        if (auto* animator = man->GetGameObject().GetComponentInChildren<Engine::Animator>())
            animator->CrossFade(kPoliceAimState, 0.2f, 0);
    }
    // The level may have ended during the cut-in (the end line is close); a
    // finished level is not failed afterwards.
    if (Game::Instance().State == GameState::Finish)
        return;
    if (player && player->beCatched)
        player->beCatched();
}

}  // namespace ZIDI

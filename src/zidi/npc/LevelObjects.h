#pragma once
// The passive objects of a level scene: road blocks, oil tanks, gear wheels,
// speed pads, acceleration roads, the end line and the vehicles. The level
// reader attaches them by object name; none of them looks for the player. The
// player asks what it touched through the check interfaces, and the answer
// may act on the object (a pad vanishes, a car is taken, a wheel stops, a
// police car starts its chase).

#include "engine/core/Object.h"
#include "engine/scene/Behaviour.h"
#include "zidi/entities/PlayerEvents.h"
#include "zidi/npc/CheckInterfaces.h"

#include <functional>
#include <optional>

namespace Engine {
class MeshRenderer;
class Transform;
}  // namespace Engine

namespace ZIDI {

class SceneRoadblock final : public Engine::Behaviour, public ICheckObstacle {
public:
    CheckObstacleType GetCheckObstacleType() override { return CheckObstacleType::Roadblock; }
};

class SceneOiltank final : public Engine::Behaviour, public ICheckObstacle {
public:
    CheckObstacleType GetCheckObstacleType() override { return CheckObstacleType::Oiltank; }
};

// A wheel that spins and swings sideways between two markers until the first
// touch freezes it where it is.
class SceneGearwheel final : public Engine::Behaviour, public ICheckObstacle {
public:
    CheckObstacleType GetCheckObstacleType() override;

    void OnStart() override;
    void OnFrameUpdate() override;

    bool IsDead() const { return m_IsDead; }
    float MaxX() const { return m_MaxX; }
    float MinX() const { return m_MinX; }
    int Dir() const { return dir; }

private:
    void Spin(Engine::Transform& wheel) const;
    void TurnAtBounds(const Engine::Transform& wheel);
    void Swing(Engine::Transform& wheel) const;

    Engine::Ref<Engine::Transform> m_Wheel;
    float m_MaxX = 1;
    float m_MinX = -1;
    float m_MoveSpeed = 4;
    int dir = 1;
    bool m_IsDead = false;
};

// A speed pad: one bonus, then it is gone.
class SceneAccelerate final : public Engine::Behaviour, public ICheckObstacle, public IAddSpeed {
public:
    CheckObstacleType GetCheckObstacleType() override { return CheckObstacleType::Accelerate; }
    float IGetSpeedNum() override;
};

// A stretch of road that grants its bonus on every entry; its texture scrolls
// towards the player.
class SceneAccelerationRoad final : public Engine::Behaviour,
                                    public ICheckObstacle,
                                    public IAddSpeed {
public:
    CheckObstacleType GetCheckObstacleType() override {
        return CheckObstacleType::AccelerationRoad;
    }
    float IGetSpeedNum() override;

    void OnStart() override;
    void OnFrameUpdate() override;

    Engine::MeshRenderer* RoadMesh() const { return m_RoadMesh.Get(); }

private:
    Engine::Ref<Engine::MeshRenderer> m_RoadMesh;
    float addDt = 0;
};

class SceneEndLine final : public Engine::Behaviour, public ICheckPoint {
public:
    CheckPointType GetCheckPointType() override { return CheckPointType::EndLine; }
};

// What a police car reads of the player it chases, and how it arrests it.
struct ChasedPlayer {
    Engine::Transform* transform = nullptr;
    PlayerState state = PlayerState::Body;
    float speedBonus = 0;
    std::function<void()> beCatched;
};
using ChasedPlayerFinder = std::function<std::optional<ChasedPlayer>()>;

// A parked car or motorcycle the player takes over once, or a police car that
// chases a player on foot and arrests one who is not speeding.
class SceneVehicle final : public Engine::Behaviour, public ICheckObstacle {
public:
    static constexpr const char* kPoliceAimState = "Ani_Police2Aming";
    // Seconds after the touch at which the chase starts, and after the start
    // at which the bonus is measured and the arrest is decided.
    static constexpr float kChaseDelay = 1.f;
    static constexpr float kCanHitDelay = 1.5f;
    static constexpr float kArrestDelay = 2.5f;
    static constexpr float kCutInAhead = 9.f;
    static constexpr float kCutInSeconds = 0.4f;

    CheckObstacleType GetCheckObstacleType() override;

    void OnStart() override;
    void OnPhysicsStep() override;

    CheckObstacleType Type() const { return type; }
    bool IsMoving() const { return IsMove; }
    bool IsUsed() const { return IsUser; }
    bool CanHit() const { return IsCanHit; }
    Engine::Transform* PoliceManTransform() const { return PoliceMan.Get(); }

    // Where the police car finds its player; by default the current level's
    // player. Tests and tools hand in their own.
    void SetChasedPlayerFinder(ChasedPlayerFinder finder) { m_FindPlayer = std::move(finder); }

private:
    std::optional<ChasedPlayer> FindPlayer() const;
    void StartChase();
    void MeasureCanHit();
    void JudgeArrest();
    void CutIn(const ChasedPlayer& player);
    void Arrest();

    CheckObstacleType type = CheckObstacleType::None;
    bool IsMove = false;
    float MoveSpeed = 15;
    bool IsUser = false;
    Engine::Ref<Engine::Transform> PoliceMan;
    bool IsCanHit = false;
    ChasedPlayerFinder m_FindPlayer;
};

// The player of the current level as a police car sees it; none while no
// player is shown.
std::optional<ChasedPlayer> FindCurrentLevelPlayer();

}  // namespace ZIDI

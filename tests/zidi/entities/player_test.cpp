/*
 * Runs the player and police bullet entities through an entity manager, one fixed step at a time,
 * and checks what shows on the outside: position, animation state, active child nodes, speeds, the
 * game state and the recorded run statistics. The fixture builds the services and begins a level;
 * a test then shows a player, puts fake level objects in its way or queues scripted finger and key
 * events, and runs frames so that contacts, input and delayed steps play out. The game state
 * decides whether frames move the player: it stands still in Loaded and runs in Started, so tests
 * that call Move by hand stay in Loaded. Game state and run statistics are reached through global
 * accessors, so tests set the values they depend on. Loops over several cases hide the loaded
 * entities and run two frames before the next case.
 */
#include "support/TestWorld.h"

#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "framework/config/ConfigComponent.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/entity/Entity.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/core/GameSetting.h"
#include "zidi/data/DREntity.h"
#include "zidi/entities/EntityExtension.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/entities/PoliceBulletEntity.h"
#include "zidi/entities/Register.h"
#include "zidi/game/Game.h"
#include "zidi/game/RunStats.h"
#include "zidi/npc/CheckInterfaces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace ZIDI;
using Engine::Vec3;

// A level object that answers one obstacle type.
class FakeObstacle final : public Engine::Behaviour, public ICheckObstacle {
public:
    // Tests set this after the component has been added, so None is just the value it holds until
    // then.
    CheckObstacleType type = CheckObstacleType::None;
    CheckObstacleType GetCheckObstacleType() override { return type; }
};

// A level object that answers one check point type, used here as the end line.
class FakeCheckPoint final : public Engine::Behaviour, public ICheckPoint {
public:
    CheckPointType type = CheckPointType::None;
    CheckPointType GetCheckPointType() override { return type; }
};

// A level object whose bonus is granted when the player crosses its trigger box.
class FakeBooster final : public Engine::Behaviour, public IAddSpeed {
public:
    float bonus = 0;
    float IGetSpeedNum() override { return bonus; }
};

// A bystander that hands the player its own state, as the NPC component does.
class FakeNpc final : public Engine::Behaviour, public INpcContact {
public:
    SceneNpcFState state = SceneNpcFState::Idle;
    // Counts contacts, so a test can tell one strike from a contact reported on several frames.
    int hits = 0;
    // Passes its own transform and state to the callback, the same pair that the strike test also
    // hands to JudgeBeHit directly.
    void BeHit(PlayerRootEntity& /*player*/, const JudgeBeHitAction& action) override {
        ++hits;
        action(GetTransform(), state);
    }
};

// The shipped player and effect templates behind an entity manager, with the
// player's configuration and a level in play at the fixed step.
class PlayerTest : public ::Test::WorldFixture {
protected:
    // Fifty steps make a second. The distance covered in one step grows with the square of the
    // step, so the expected positions and the spacing of placed objects hold for this value only:
    // at speed 50 a step covers 50 * 8 * 0.0004 = 0.16 units, or 8 units a second.
    static constexpr float kStep = 0.02f;

    // Uses EXPECT for its check because the ASSERT macros return from the function they stand in,
    // which a constructor does not allow.
    PlayerTest() {
        RegisterPlayerComponents();
        auto& services = Engine::GameObject::Create("Services");
        events = &services.AddComponent<Framework::EventComponent>();
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(ZIDI_TEST_CONTENT_DIR);
        auto& config = services.AddComponent<Framework::ConfigComponent>();
        // These three values are the source of the numbers expected below: a bonus cap of 20, a
        // loss of 0.5 per frame and room for 3 followers.
        config.AddConfig("Player.MaxAddSpeed", "20");
        config.AddConfig("Player.SubSpeed", "0.5");
        config.AddConfig("Player.MaxFollowNum", "3");
        auto& tables = services.AddComponent<Framework::DataTableComponent>();
        auto* entityTable = tables.CreateDataTable<DREntity>();
        // Rows are tab separated and start with an empty column, then the id, a description and
        // the asset name. Ids 1 and 6001 are the ones the tests pass to PlayerRootData and
        // PoliceBulletData, so changing them here breaks those lookups.
        for (const char* row : {"\t1\tPlayer\tPlayerRoot", "\t4002\tOil\tFX_OilTankHit",
                                "\t4005\tBullet hit\tFX_BulletHit", "\t4006\tBonus\tFX_SpeedBonus",
                                "\t6001\tBullet\tPoliceBullet"})
            EXPECT_TRUE(entityTable->AddDataRow(row, {}));
        entities = &services.AddComponent<Framework::EntityComponent>();
        for (const char* group : {"Default", "Effect", "Item"})
            entities->AddEntityGroup(group, 60, 16, 60, 0);
        GameEntry::InitBuiltinComponents();
        // The statistics listen on this fixture's event component, so it has to exist by now, and
        // listening starts before the level begins.
        RunStats::Get().Listen(*events);
        // Loaded keeps the player standing where it is shown. Tests that need it to run switch to
        // Started themselves.
        Game::Instance().State = GameState::Loaded;
        RunStats::Get().BeginLevel(0, 1, "Fixture", "2", 0);
    }
    // Shows the player at the origin with these speeds on foot, by car and by
    // motorcycle, and waits until it stands on foot.
    PlayerRootEntity& ShowPlayer(float moveSpeed = 50, float carSpeed = 70, float motorSpeed = 62) {
        // Type id 1 selects the PlayerRoot row of the table built in the constructor. The speeds
        // are set before the entity is shown, as the data object is what carries them to it.
        auto data = std::make_shared<PlayerRootData>(1);
        data->MoveSpeed = moveSpeed;
        data->CarSpeed = carSpeed;
        data->MotorSpeed = motorSpeed;
        EntityExtension::ShowPlayerRoot(*entities, data);
        // Showing is not finished when the call returns, so a few frames run before the entity is
        // looked up by its id. These 0.06 s also count towards any timed sequence that begins on
        // showing.
        RunFrames(3, kStep);
        auto* player =
            dynamic_cast<PlayerRootEntity*>(EntityExtension::GetGameEntity(*entities, data->Id()));
        EXPECT_NE(player, nullptr);
        return *player;
    }

    // A box in the player's way, `ahead` units down the track.
    template <class T>
    T& Place(float ahead, bool isTrigger, float x = 0) {
        // The position is in world space, so `ahead` is measured from the origin. Once the player
        // has run, callers add its current z to get a distance in front of it.
        auto& object = Engine::GameObject::Create("Object");
        object.GetTransform().SetPosition({x, 0, ahead});
        auto& box = object.AddComponent<Engine::BoxCollider>();
        // With the centre one unit up, the box stands on the ground from y 0 to 2, reaches 1 unit
        // to each side and is half a unit deep. An object at x 0 therefore cannot be missed by a
        // player running straight on.
        box.SetSize({2, 2, 0.5f});
        box.SetCenter({0, 1, 0});
        box.SetIsTrigger(isTrigger);
        return object.AddComponent<T>();
    }
    FakeObstacle& PlaceObstacle(CheckObstacleType type, float ahead, bool isTrigger = true) {
        auto& obstacle = Place<FakeObstacle>(ahead, isTrigger);
        // Set before any frame runs, so no contact can read the default None.
        obstacle.type = type;
        return obstacle;
    }

    Engine::ScriptedInputSource& Script() {
        // The source is created and registered on first use. Later calls queue into the same one,
        // so events from different places in a test keep their order.
        if (!script) {
            script = std::make_shared<Engine::ScriptedInputSource>();
            Engine::InputSystem::GetOrCreate().AddSource(script);
        }
        return *script;
    }

    static std::string AnimOf(const PlayerRootEntity& player) {
        const Engine::Animator* animator = player.CachedAnimator();
        // Without an animator the name is empty, which fails a comparison with a state name
        // instead of dereferencing null.
        return animator ? animator->CurrentStateName() : std::string();
    }
    static std::string LastCause() {
        const auto& finished = RunStats::Get().Finished();
        // Empty while no run has finished, so it can be read, or printed in a failure message, at
        // any time.
        return finished.empty() ? std::string() : finished.back().cause;
    }
    static bool IsActive(const PlayerRootEntity& player, std::string_view child) {
        const Engine::Transform* node = player.GetTransform().Find(child);
        // Looks at the child's own flag and not at its parents'. A missing child counts as
        // inactive; the template test below is what proves that Body, Cars and Motorcycle exist.
        return node && node->GetGameObject().ActiveSelf();
    }

    // Plain pointers to components on the Services object, valid as long as that object lives.
    Framework::EventComponent* events = nullptr;
    Framework::EntityComponent* entities = nullptr;
    // Shared with the input system, which is given the same pointer when the source is registered.
    std::shared_ptr<Engine::ScriptedInputSource> script;
};

// The other tests reach these nodes, blend shapes and animation states by name or index, so a
// renamed part in the template shows up here first, with its name in the message.
TEST_F(PlayerTest, TheShippedTemplateHasEveryPartThePlayerFinds) {
    PlayerRootEntity& player = ShowPlayer();
    const Engine::Transform& root = player.GetTransform();
    for (const char* name :
         {"Body", "Cars", "Motorcycle", "Cars/SeatPoint", "Motorcycle/SeatPoint"})
        EXPECT_NE(root.Find(name), nullptr) << name;
    for (const char* name :
         {"ManMesh", "Bag", "BrickL", "BrickR", "PlayerRag", "AddSpeed", "FX_Smirk1"})
        EXPECT_NE(root.FindDescendant(name), nullptr) << name;
    EXPECT_NE(player.HudTopTransform(), nullptr);
    EXPECT_NE(player.GetHUDPosition(HUDPlace::Left), nullptr);
    EXPECT_NE(player.GetHUDPosition(HUDPlace::Right), player.GetHUDPosition(HUDPlace::Left));
    EXPECT_EQ(root.FindDescendant("PlayerRag")->GetGameObject().Layer(), 11);
    for (const char* mesh : {"ManMesh", "Bag"}) {
        const auto* skinned =
            root.FindDescendant(mesh)->GetGameObject().GetComponent<Engine::SkinnedMeshRenderer>();
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(skinned, nullptr) << mesh;
        EXPECT_EQ(skinned->BlendShapeCount(), 2) << mesh;
    }
    for (std::string_view state :
         {PlayerRootEntity::Ani_StandIdle, PlayerRootEntity::Ani_Run,
          PlayerRootEntity::Ani_DeadByWheel, PlayerRootEntity::Ani_Surrender})
        EXPECT_TRUE(player.CachedAnimator()->HasState(state)) << state;
    EXPECT_NE(root.GetGameObject().GetComponent<Engine::Rigidbody>(), nullptr);
    EXPECT_EQ(player.CurPlayerState(), PlayerState::Body);
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_StandIdle);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Warning, "layer entity"));
}

TEST_F(PlayerTest, OneStepAdvancesBySpeedTimesEightTimesTheStepSquared) {
    PlayerRootEntity& player = ShowPlayer(10);
    // 10 * 8 * 0.02 * 0.02 = 0.032 units forward. The level is only Loaded, so the frames run by
    // ShowPlayer have added nothing to z.
    player.Move(kStep);
    EXPECT_NEAR(player.GetTransform().Position().z, 0.032f, 1e-5f);
    EXPECT_NEAR(player.GetTransform().Position().x, 0.f, 1e-6f);
}

TEST_F(PlayerTest, SteeringTowardsATargetOneUnitRightDependsOnTheBody) {
    struct Case {
        const char* body;
        float expectedDx;
    };
    for (const Case c : {Case{"foot", 0.1f}, Case{"car", 0.008f}}) {
        // All three speeds are equal, so the difference between the cases comes from the body and
        // not from how fast it moves.
        PlayerRootEntity& player = ShowPlayer(10, 10, 10);
        if (std::string(c.body) == "car")
            player.DriveCarState();
        Script().Push(Engine::InputEvent::FingerDown(-1, {500, 500}));
        // A drag of 90 pixels moves the target by 1 unit, the scale behind the other drags in
        // these tests.
        Script().Push(Engine::InputEvent::FingerMove(-1, {590, 500}));
        RunFrames(1, kStep);
        ASSERT_NEAR(player.PositionOnTouch().x, 1.f, 1e-5f) << c.body;
        // Taken after the input frame, so the difference measures the one Move call alone: a tenth
        // of the remaining unit on foot, 0.008 of it in a car.
        const float x = player.GetTransform().Position().x;
        player.Move(kStep);
        EXPECT_NEAR(player.GetTransform().Position().x - x, c.expectedDx, 1e-4f) << c.body;
        Script().Push(Engine::InputEvent::FingerUp(-1, {590, 500}));
        RunFrames(1, kStep);
        EXPECT_FALSE(player.IsTouch);
        EXPECT_NEAR(player.GetTransform().EulerAngles().y, 0.f, 1e-3f);
        // Removes this player before the next one is shown, so the two cases do not share the
        // scripted input. The frames after it let the hide take effect.
        entities->HideAllLoadedEntities();
        RunFrames(2, kStep);
    }
}

TEST_F(PlayerTest, ADragOfNineHundredPixelsClampsTheTargetAtTheTrackEdge) {
    PlayerRootEntity& player = ShowPlayer();
    Script().Push(Engine::InputEvent::FingerDown(-1, {100, 500}));
    // 900 pixels at 90 to the unit would be 10 units to the right; the target stops at 4.
    Script().Push(Engine::InputEvent::FingerMove(-1, {1000, 500}));
    RunFrames(1, kStep);
    EXPECT_FLOAT_EQ(player.PositionOnTouch().x, 4.f);
    EXPECT_TRUE(player.IsTouch);

    // A second finger is ignored while the mouse finger steers.
    Script().Push(Engine::InputEvent::FingerDown(1, {100, 500}));
    Script().Push(Engine::InputEvent::FingerMove(1, {0, 500}));
    RunFrames(1, kStep);
    EXPECT_EQ(player.CurrentFingerIndex(), -1);
    EXPECT_FLOAT_EQ(player.PositionOnTouch().x, 4.f);

    // Even a long run stays on the track.
    Game::Instance().State = GameState::Started;
    RunSeconds(2, kStep);
    EXPECT_NEAR(player.GetTransform().Position().x, 4.f, 1e-4f);
}

// Touch fingers count from 0 and the mouse is -1: whichever goes down first
// steers until it lifts, and any other finger neither steers nor ends that.
TEST_F(PlayerTest, TheFirstFingerDownSteersUntilItLiftsWhateverOtherFingersDo) {
    struct Case {
        int first;
        int other;
    };
    // The pairs put the lower index first, the higher index first, and the mouse on either side,
    // so passing them all shows that arrival order decides and not the number.
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{0, -1}, Case{-1, 0}}) {
        Game::Instance().State = GameState::Started;
        PlayerRootEntity& player = ShowPlayer();
        EXPECT_EQ(player.CurrentFingerIndex(), PlayerRootEntity::kNoFinger);
        Script().Push(Engine::InputEvent::FingerDown(c.first, {500, 500}));
        Script().Push(Engine::InputEvent::FingerMove(c.first, {590, 500}));
        RunFrames(1, kStep);
        ASSERT_EQ(player.CurrentFingerIndex(), c.first);
        ASSERT_NEAR(player.PositionOnTouch().x, 1.f, 1e-5f);

        // The other finger drags far left, a little every frame, while the first holds still.
        Script().Push(Engine::InputEvent::FingerDown(c.other, {500, 500}));
        RunFrames(1, kStep);
        // 25 moves of 20 pixels take the other finger from 500 to 0, over 5 units if it steered.
        // The same frames give the player time to settle at x 1, where the first finger still
        // points.
        for (int frame = 1; frame <= 25; ++frame) {
            Script().Push(Engine::InputEvent::FingerMove(c.other, {500.f - 20.f * frame, 500}));
            RunFrames(1, kStep);
        }
        EXPECT_EQ(player.CurrentFingerIndex(), c.first) << c.first << " then " << c.other;
        EXPECT_NEAR(player.PositionOnTouch().x, 1.f, 1e-5f) << c.first << " then " << c.other;
        EXPECT_NEAR(player.GetTransform().Position().x, 1.f, 1e-3f) << c.first;

        Script().Push(Engine::InputEvent::FingerUp(c.other, {0, 500}));
        RunFrames(1, kStep);
        EXPECT_TRUE(player.IsTouch) << c.first << " then " << c.other;
        // 90 pixels beyond the earlier 590, so the target goes from 1 to 2. This shows that the
        // first finger still steers after the other has lifted.
        Script().Push(Engine::InputEvent::FingerMove(c.first, {680, 500}));
        RunFrames(1, kStep);
        EXPECT_NEAR(player.PositionOnTouch().x, 2.f, 1e-3f) << c.first << " then " << c.other;

        Script().Push(Engine::InputEvent::FingerUp(c.first, {680, 500}));
        RunFrames(1, kStep);
        EXPECT_EQ(player.CurrentFingerIndex(), PlayerRootEntity::kNoFinger);
        EXPECT_FALSE(player.IsTouch);

        // With none steering, the other finger takes over at its next touch.
        Script().Push(Engine::InputEvent::FingerDown(c.other, {500, 500}));
        RunFrames(1, kStep);
        EXPECT_EQ(player.CurrentFingerIndex(), c.other) << c.first << " then " << c.other;
        Script().Push(Engine::InputEvent::FingerUp(c.other, {500, 500}));
        RunFrames(1, kStep);
        entities->HideAllLoadedEntities();
        RunFrames(2, kStep);
    }
}

TEST_F(PlayerTest, SteeringEndsWithItsFingerEvenOverTheUiOrAcrossALevelChange) {
    Game::Instance().State = GameState::Started;
    // Treats everything to the right of x 900 as UI, so the touches at 950 below are on it and
    // those at 500 are not.
    Engine::InputSystem::GetOrCreate().SetOverGuiQuery(
        [](Engine::Vec2 point) { return point.x > 900; });
    PlayerRootEntity& player = ShowPlayer();
    Script().Push(Engine::InputEvent::FingerDown(1, {500, 500}));
    RunFrames(1, kStep);
    ASSERT_EQ(player.CurrentFingerIndex(), 1);

    // A finger that went down on the UI lifts without ending the steering.
    Script().Push(Engine::InputEvent::FingerDown(0, {950, 500}));
    RunFrames(1, kStep);
    Script().Push(Engine::InputEvent::FingerUp(0, {950, 500}));
    RunFrames(1, kStep);
    EXPECT_EQ(player.CurrentFingerIndex(), 1);

    // Lifted over a button, the steering finger still lets go: the next touch steers.
    Script().Push(Engine::InputEvent::FingerMove(1, {950, 500}));
    // Move and lift arrive in the same frame, so the steering finger is already over the UI when
    // it goes up.
    Script().Push(Engine::InputEvent::FingerUp(1, {950, 500}));
    RunFrames(1, kStep);
    EXPECT_EQ(player.CurrentFingerIndex(), PlayerRootEntity::kNoFinger);
    EXPECT_FALSE(player.IsTouch);
    Script().Push(Engine::InputEvent::FingerDown(0, {500, 500}));
    Script().Push(Engine::InputEvent::FingerMove(0, {590, 500}));
    RunFrames(1, kStep);
    EXPECT_EQ(player.CurrentFingerIndex(), 0);

    // Still held when the level changes, it steers nothing in the next one.
    entities->HideAllLoadedEntities();
    RunFrames(2, kStep);
    PlayerRootEntity& again = ShowPlayer();
    EXPECT_EQ(again.CurrentFingerIndex(), PlayerRootEntity::kNoFinger);
    Script().Push(Engine::InputEvent::FingerMove(0, {680, 500}));
    RunFrames(1, kStep);
    EXPECT_FALSE(again.IsTouch);
    // Finger 0 has still not lifted, yet it does not keep another finger from taking over.
    Script().Push(Engine::InputEvent::FingerDown(1, {500, 500}));
    RunFrames(1, kStep);
    EXPECT_EQ(again.CurrentFingerIndex(), 1);
    // An empty query takes the UI area away again, as the input system is not owned by this test.
    Engine::InputSystem::GetOrCreate().SetOverGuiQuery({});
}

TEST_F(PlayerTest, TheBonusStaysWithinZeroAndItsCapAndDecaysEveryFrame) {
    PlayerRootEntity& player = ShowPlayer();
    player.AddCurSpeed(15);
    // 15 + 15 is cut to the cap of 20, and GetSpeedPro reports the share of the cap, 20 / 20 = 1.
    player.AddCurSpeed(15);
    EXPECT_FLOAT_EQ(player.GetAddSpeed(), 20.f);
    EXPECT_FLOAT_EQ(player.GetSpeedPro(), 1.f);
    // Four frames at 0.5 each take 20 down to 18. The AddSpeed node stays active while there is a
    // bonus left.
    RunFrames(4, kStep);
    EXPECT_FLOAT_EQ(player.GetAddSpeed(), 18.f);
    EXPECT_TRUE(IsActive(player, "AddSpeed"));
    player.AddCurSpeed(-100);
    EXPECT_FLOAT_EQ(player.GetAddSpeed(), 0.f);
    // Further frames must not let the decay push the bonus below zero.
    RunFrames(2, kStep);
    EXPECT_FLOAT_EQ(player.GetAddSpeed(), 0.f);
    EXPECT_FALSE(IsActive(player, "AddSpeed"));

    // Boosters crossed one after another never lift it past the cap.
    Game::Instance().State = GameState::Started;
    // Four bonuses of 8 make 32. The three gaps of one unit take about 19 steps at 0.16 units or
    // more, which costs less than 10, so the sum would pass 20 if the cap did not hold it.
    for (float ahead : {1.f, 2.f, 3.f, 4.f})
        Place<FakeBooster>(ahead, true).bonus = 8;
    RunSeconds(1, kStep);
    EXPECT_LE(player.GetAddSpeed(), 20.f);
    EXPECT_GT(RunStats::Get().Current().maxSpeedBonus, 15.f);
    // The recorded peak has to be the capped value itself, not the sum before the cut.
    EXPECT_EQ(RunStats::Get().Current().maxSpeedBonus, 20.f);
}

TEST_F(PlayerTest, FollowerAndLeapCountersGiveOneAtATime) {
    PlayerRootEntity& player = ShowPlayer();
    // One call adds one follower whatever number it is given, so 5 gives 1. Two more calls reach
    // the limit of 3, and a further one changes nothing.
    player.AddFollowNum(5);
    EXPECT_EQ(player.FollowNum(), 1);
    player.AddFollowNum(1);
    player.AddFollowNum(1);
    EXPECT_FALSE(player.IsCanAddFollow());
    player.AddFollowNum(1);
    EXPECT_EQ(player.FollowNum(), 3);

    // This is more than a query: a true answer takes the single leap slot, so the second call is
    // refused until the slot is given back.
    EXPECT_TRUE(player.JudgeCanBeHit());
    EXPECT_FALSE(player.JudgeCanBeHit());
    // The slot comes back after a delay, not at once. The two waits place it between 0.4 and 0.6
    // s, and the refused call in between must not restart or take anything.
    player.SubBeHitNum();
    RunSeconds(0.4f, kStep);
    EXPECT_FALSE(player.JudgeCanBeHit());
    RunSeconds(0.2f, kStep);
    EXPECT_TRUE(player.JudgeCanBeHit());
}

TEST_F(PlayerTest, EachLossOnFootFailsTheLevelWithItsCause) {
    struct Case {
        const char* cause;
        const char* anim;
    };
    for (const Case c :
         {Case{"Bullet", "Ani_Player2Death"}, Case{"Gearwheel", "Ani_Player2Death2"},
          Case{"Leap", "Ani_Player2Death"}, Case{"Arrest", "Ani_Player2Surrender"}}) {
        // Begins a fresh run for each case. Finished runs pile up in the list, which is why the
        // test can count four of them at the end, while the unfinished run begun by the fixture is
        // not among them.
        RunStats::Get().BeginLevel(0, 1, "Fixture", "2", 0);
        Game::Instance().State = GameState::Started;
        PlayerRootEntity& player = ShowPlayer();
        const std::string cause = c.cause;
        if (cause == "Bullet") {
            auto bullet = std::make_shared<PoliceBulletData>(6001);
            bullet->SetPosition({0, 1, 3});
            bullet->SetRotation(Engine::Quat::FromEuler({0, 180, 0}));  // flying at the player
            EntityExtension::ShowPoliceBullet(*entities, bullet);
        } else if (cause == "Gearwheel") {
            PlaceObstacle(CheckObstacleType::Wheel, 2);
        } else if (cause == "Leap") {
            // The overload without arguments is the leap landing on the player. The one with a
            // transform and a state, used in the strike test, is the player hitting a bystander.
            player.JudgeBeHit();
        } else {
            player.JudgeBeCatched();
        }
        // Long enough for all four: the run covers 8 units, well past the wheel at 2, and the
        // bullet crosses its 3 units in a few steps.
        RunSeconds(1, kStep);
        EXPECT_EQ(Game::Instance().State, GameState::Finish) << c.cause;
        EXPECT_EQ(LastCause(), c.cause);
        EXPECT_EQ(RunStats::Get().Finished().back().result, "Fail") << c.cause;
        EXPECT_EQ(AnimOf(player), c.anim) << c.cause;
        entities->HideAllLoadedEntities();
        RunFrames(2, kStep);
    }
    EXPECT_EQ(RunStats::Get().Finished().size(), 4u);
}

TEST_F(PlayerTest, ACarIgnoresBulletsGearWheelsAndLeapsAndFinishesAtTheEndLine) {
    Game::Instance().State = GameState::Started;
    PlayerRootEntity& player = ShowPlayer();
    // Boards directly, without a car on the track, so the first frame of contacts already finds
    // the player in a car.
    player.DriveCarState();
    auto bullet = std::make_shared<PoliceBulletData>(6001);
    bullet->SetPosition({0, 1, 2});
    bullet->SetRotation(Engine::Quat::FromEuler({0, 180, 0}));
    EntityExtension::ShowPoliceBullet(*entities, bullet);
    PlaceObstacle(CheckObstacleType::Wheel, 3);
    player.JudgeBeHit();
    // At speed 70 a step covers 0.224 units, so a second takes the car about 11 units on, past the
    // bullet and the wheel.
    RunSeconds(1, kStep);
    EXPECT_EQ(Game::Instance().State, GameState::Started);
    EXPECT_TRUE(entities->HasEntity(bullet->Id()));  // it keeps flying

    Place<FakeCheckPoint>(player.GetTransform().Position().z + 3, true).type =
        CheckPointType::EndLine;
    RunSeconds(1, kStep);
    EXPECT_EQ(Game::Instance().State, GameState::Finish);
    EXPECT_EQ(LastCause(), "EndLine");
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_DriveCar);  // no idle in a car
}

TEST_F(PlayerTest, BoardingACarThenAMotorcycleAnnouncesEachChangeOnce) {
    Game::Instance().State = GameState::Started;
    PlayerRootEntity& player = ShowPlayer();
    // Declared before the subscription whose handler writes to it, so it is destroyed after it.
    std::vector<PlayerState> boarded;
    const Framework::EventSubscription subscription = events->Subscribe(
        PlayerDriveEvent::EventId,
        [&](Framework::EventSender sender, const Framework::GameEventArgs& e) {
            EXPECT_EQ(sender, &player);
            boarded.push_back(static_cast<const PlayerDriveEvent&>(e).PlayerState);
        });
    PlaceObstacle(CheckObstacleType::Car, 2);
    RunSeconds(0.5f, kStep);
    ASSERT_EQ(player.CurPlayerState(), PlayerState::Car);
    EXPECT_FLOAT_EQ(player.MoveSpeed(), 70.f);
    EXPECT_FLOAT_EQ(player.TurnSpeedCoe(), 0.5f);
    // The car hides the body, while the motorcycle below shows it again at the seat point. Both
    // sets of nodes have to switch for the rider to look right.
    EXPECT_TRUE(IsActive(player, "Cars"));
    EXPECT_FALSE(IsActive(player, "Body"));
    EXPECT_FALSE(player.GetTransform().FindDescendant("BrickL")->GetGameObject().ActiveSelf());

    // Must not be announced again: the list compared at the end has one entry for the car and one
    // for the motorcycle.
    player.DriveCarState();  // already in a car
    PlaceObstacle(CheckObstacleType::Motor, player.GetTransform().Position().z + 3);
    RunSeconds(0.6f, kStep);
    ASSERT_EQ(player.CurPlayerState(), PlayerState::Motorcycle);
    EXPECT_FLOAT_EQ(player.MoveSpeed(), 62.f);
    EXPECT_FALSE(IsActive(player, "Cars"));
    EXPECT_TRUE(IsActive(player, "Motorcycle"));
    EXPECT_TRUE(IsActive(player, "Body"));
    EXPECT_EQ(player.GetTransform().Find("Body")->LocalPosition(),
              player.GetTransform().Find("Motorcycle/SeatPoint")->LocalPosition());
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_DriveMotor);
    EXPECT_EQ(boarded, (std::vector<PlayerState>{PlayerState::Car, PlayerState::Motorcycle}));
    EXPECT_EQ(RunStats::Get().Current().vehicles, (std::vector<std::string>{"Car", "Motorcycle"}));
}

TEST_F(PlayerTest, AnOilTankKnocksTheDriverOffAndHeLandsOnFootASecondLater) {
    Game::Instance().State = GameState::Started;
    PlayerRootEntity& player = ShowPlayer();
    player.DriveCarState();
    // A solid box instead of a trigger, so the player meets the tank through a collision. It
    // stands within the 5.6 units that the car covers in half a second.
    auto& tank = PlaceObstacle(CheckObstacleType::Oiltank, 4, false);
    RunSeconds(0.5f, kStep);
    ASSERT_FALSE(tank.GetGameObject().ActiveSelf());
    EXPECT_TRUE(IsActive(player, "Body"));
    EXPECT_FALSE(IsActive(player, "Cars"));
    // The visible parts change at the hit, but the state changes only on landing. For that second
    // the body is shown while the player still counts as being in a car.
    EXPECT_EQ(player.CurPlayerState(), PlayerState::Car);  // until the landing
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_Flip);
    EXPECT_EQ(entities->GetEntityGroup("Effect")->EntityCount(), 1);  // the splash
    RunSeconds(1, kStep);
    EXPECT_EQ(player.CurPlayerState(), PlayerState::Body);
    EXPECT_FLOAT_EQ(player.MoveSpeed(), 50.f);
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_Run);
    EXPECT_EQ(Game::Instance().State, GameState::Started);
}

// A knock's delayed steps (the landing on foot a second after a knock-off, the
// road block's speed fade) must not undo a vehicle boarded in the meantime.
TEST_F(PlayerTest, AVehicleBoardedWhileAKnockPlaysOutKeepsItsRider) {
    struct Case {
        const char* how;
        PlayerState vehicle;
        float speed;
        float turnSpeedCoe;
    };
    for (const Case c : {Case{"keys W, Q, E", PlayerState::Motorcycle, 62, 0.6f},
                         Case{"oil tank, motorcycle", PlayerState::Motorcycle, 62, 0.6f},
                         Case{"road block, car", PlayerState::Car, 70, 0.5f}}) {
        RunStats::Get().BeginLevel(0, 1, "Fixture", "2", 0);
        Game::Instance().State = GameState::Started;
        PlayerRootEntity& player = ShowPlayer();
        // Obstacles are plain game objects that hiding the entities does not remove, so the loop
        // destroys them itself.
        std::vector<Engine::GameObject*> placed;  // cleared away before the next case
        const auto place = [&](CheckObstacleType type, float ahead, bool isTrigger = true) {
            placed.push_back(&PlaceObstacle(type, ahead, isTrigger).GetGameObject());
        };
        const std::string how = c.how;
        if (how == "keys W, Q, E") {
            for (const Engine::Key key : {Engine::Key::W, Engine::Key::Q, Engine::Key::E}) {
                Script().Push(Engine::InputEvent::KeyPress(key));
                // Half a second is shorter than the one second a landing takes, so a knock begun
                // by one key would still be playing when the next key is pressed.
                RunSeconds(0.5f, kStep);
            }
        } else if (how == "oil tank, motorcycle") {
            player.DriveCarState();
            const float z = player.GetTransform().Position().z;
            place(CheckObstacleType::Oiltank, z + 4, false);
            place(CheckObstacleType::Motor, z + 9);
            // The landing comes a second after the hit, and the hit comes after this wait has
            // begun, so it is still to come when the wait ends. Finding the motorcycle in the list
            // proves it was boarded before the landing.
            RunSeconds(1, kStep);
            ASSERT_EQ(RunStats::Get().Current().vehicles,
                      (std::vector<std::string>{"Car", "Motorcycle"}));
        } else {
            player.JudgeRoadblock();
            // The road block's knock lasts 0.4 s, so the car is boarded while the speed is still
            // fading and before it is restored.
            RunSeconds(0.1f, kStep);
            player.DriveCarState();
        }
        RunSeconds(1.5f, kStep);  // past every delayed step of the knock
        EXPECT_EQ(player.CurPlayerState(), c.vehicle) << c.how;
        EXPECT_FLOAT_EQ(player.MoveSpeed(), c.speed) << c.how;
        EXPECT_FLOAT_EQ(player.TurnSpeedCoe(), c.turnSpeedCoe) << c.how;
        EXPECT_EQ(IsActive(player, "Cars"), c.vehicle == PlayerState::Car) << c.how;
        EXPECT_EQ(IsActive(player, "Motorcycle"), c.vehicle == PlayerState::Motorcycle) << c.how;

        // Not a pedestrian: a gear wheel and a bullet leave the rider unharmed.
        const float z = player.GetTransform().Position().z;
        place(CheckObstacleType::Wheel, z + 3);
        auto bullet = std::make_shared<PoliceBulletData>(6001);
        bullet->SetPosition({0, 1, z + 6});
        bullet->SetRotation(Engine::Quat::FromEuler({0, 180, 0}));
        EntityExtension::ShowPoliceBullet(*entities, bullet);
        RunSeconds(1, kStep);
        EXPECT_EQ(Game::Instance().State, GameState::Started) << c.how << ": " << LastCause();
        for (Engine::GameObject* object : placed)
            Engine::World::Get().Destroy(*object);
        entities->HideAllLoadedEntities();
        RunFrames(2, kStep);
    }
}

TEST_F(PlayerTest, ARoadBlockDuringAKnockDoesNothingAndOnlyAFootRunnerGetsHisSpeedBack) {
    PlayerRootEntity& player = ShowPlayer();
    player.JudgeRoadblock();
    RunFrames(1, kStep);
    EXPECT_LT(player.MoveSpeed(), 50.f);
    // Together with the frame before it this makes 0.32 s: the speed is back at 50, but the knock
    // has not ended, so the next road block has no effect.
    RunSeconds(0.3f, kStep);
    EXPECT_FLOAT_EQ(player.MoveSpeed(), 50.f);
    player.JudgeRoadblock();  // still within the first knock's 0.4 s
    RunFrames(1, kStep);
    EXPECT_FLOAT_EQ(player.MoveSpeed(), 50.f);
    // Brings the time since the first knock to 0.54 s, past its 0.4 s, so the third road block
    // slows the player again.
    RunSeconds(0.2f, kStep);
    player.JudgeRoadblock();
    RunFrames(1, kStep);
    EXPECT_LT(player.MoveSpeed(), 50.f);
    RunSeconds(0.5f, kStep);

    // On foot an oil tank is a road block and stays; in a car the knock keeps the car's speed.
    Game::Instance().State = GameState::Started;
    auto& tank =
        PlaceObstacle(CheckObstacleType::Oiltank, player.GetTransform().Position().z + 2, false);
    RunSeconds(0.2f, kStep);
    EXPECT_TRUE(tank.GetGameObject().ActiveSelf());
    EXPECT_LT(player.MoveSpeed(), 50.f);
    RunSeconds(0.5f, kStep);
    // Back to Loaded, so the player stops running and the road block called below is the only
    // thing acting on the car.
    Game::Instance().State = GameState::Loaded;
    player.DriveCarState();
    player.JudgeRoadblock();
    RunSeconds(0.6f, kStep);
    EXPECT_FLOAT_EQ(player.MoveSpeed(), 70.f);
}

TEST_F(PlayerTest, StrikesPickTheHandByWhereTheBystandersStand) {
    Game::Instance().State = GameState::Started;
    PlayerRootEntity& player = ShowPlayer();
    // A bystander at the same x as the player counts as standing on the left, so the left hand
    // strikes.
    auto& level = Place<FakeNpc>(2, false, 0);  // exactly at the player's x
    // Kinematic, so the collision does not push the bystander out of the place the test depends
    // on.
    level.GetGameObject().AddComponent<Engine::Rigidbody>().SetIsKinematic(true);
    RunSeconds(0.4f, kStep);
    ASSERT_EQ(level.hits, 1);
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_HitLeft);

    // Lets the first strike play out, so the next result comes from the two new bystanders alone.
    RunSeconds(1, kStep);
    auto& a = Engine::GameObject::Create("A");
    auto& b = Engine::GameObject::Create("B");
    a.GetTransform().SetPosition({2, 0, 0});
    player.JudgeBeHit(a.GetTransform(), SceneNpcFState::Idle);
    // Both calls come before the next frame, so they are judged together: one bystander at x 2 on
    // the right and one at x 0, which counts as left, make a strike with both hands.
    player.JudgeBeHit(b.GetTransform(), SceneNpcFState::Follow);
    RunFrames(2, kStep);
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_HitBoth);
    const Engine::Transform* brickL = player.GetTransform().FindDescendant("BrickL");
    const Engine::Transform* brickR = player.GetTransform().FindDescendant("BrickR");
    // The bricks swell during the strike and shrink back to 1, so the first check has to fall
    // inside the pulse and the second after it.
    RunSeconds(0.06f, kStep);
    EXPECT_GT(brickL->LocalScale().x, 1.5f);
    EXPECT_GT(brickR->LocalScale().x, 1.5f);
    RunSeconds(0.5f, kStep);
    EXPECT_NEAR(brickL->LocalScale().x, 1.f, 1e-4f);
    // The collected bystanders are dropped after the strike; otherwise they would still count when
    // the next hand is chosen.
    EXPECT_TRUE(player.CurTriggerObj.empty());

    RunSeconds(1, kStep);
    const std::string before = AnimOf(player);
    player.JudgeBeHit(a.GetTransform(), SceneNpcFState::Swoop);  // a leaper is not struck
    RunFrames(3, kStep);
    EXPECT_EQ(AnimOf(player), before);
    EXPECT_TRUE(player.CurTriggerObj.empty());
    // Now to the right and the only one struck, so the right hand alone is used.
    a.GetTransform().SetPosition({1, 0, 0});
    player.JudgeBeHit(a.GetTransform(), SceneNpcFState::Idle);
    RunFrames(2, kStep);
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_HitRight);
}

TEST_F(PlayerTest, ElevenBagPulsesLeaveTheBagFull) {
    PlayerRootEntity& player = ShowPlayer();
    const auto* bag = player.GetTransform()
                          .FindDescendant("Bag")
                          ->GetGameObject()
                          .GetComponent<Engine::SkinnedMeshRenderer>();
    // Each pulse adds 10 to shape 1 for good, up to 100: the tenth reaches it and the eleventh,
    // which would make 110, leaves it there. Shape 0 is back at 0 once the pulses are over.
    for (int i = 0; i < 11; ++i) {
        player.PlayBagBlendAni(10);
        RunSeconds(0.5f, kStep);
        EXPECT_FLOAT_EQ(bag->GetBlendShapeWeight(1), std::min(100.f, 10.f * (i + 1)));
    }
    EXPECT_FLOAT_EQ(bag->GetBlendShapeWeight(0), 0.f);
}

TEST_F(PlayerTest, APoliceBulletFliesFiftyUnitsASecondAlongItsForward) {
    auto bullet = std::make_shared<PoliceBulletData>(6001);
    // No rotation is given, so forward is +z. The tests that aim at the player turn the bullet by
    // 180 degrees instead.
    bullet->SetPosition({0, 1, 10});
    EntityExtension::ShowPoliceBullet(*entities, bullet);
    RunFrames(1, kStep);
    auto* entity = EntityExtension::GetGameEntity(*entities, bullet->Id());
    ASSERT_NE(entity, nullptr);
    // Measured after the bullet has appeared, so the frame spent on showing it does not count. The
    // 50 steps that follow cover one unit each.
    const float z0 = entity->GetTransform().Position().z;
    RunSeconds(1, kStep);
    EXPECT_NEAR(entity->GetTransform().Position().z - z0, 50.f, 1e-3f);
    EXPECT_NEAR(entity->GetTransform().Position().y, 1.f, 1e-5f);
    EXPECT_EQ(dynamic_cast<PoliceBulletEntity*>(entity)->GetCheckPointType(),
              CheckPointType::PoliceBullet);
}

TEST_F(PlayerTest, TheBankOpeningRunsOutToTheTrackAndStartsTheRunAtFivePointTwoSeconds) {
    auto& settings = Engine::GameObject::Create("Settings").AddComponent<GameSetting>();
    // Set before the player is shown, because the opening is chosen at that moment.
    settings.Setting()->OpenBankView = true;
    // The player adds a finger handler when control passes to the user, so the count against this
    // baseline shows when steering begins.
    const std::size_t handlersBefore = Engine::Input::OnFingerDown().Count();
    PlayerRootEntity& player = ShowPlayer();
    EXPECT_EQ(player.GetTransform().Position(), Vec3(15, 0, 0));
    EXPECT_NEAR(player.GetTransform().EulerAngles().y, 270.f, 1e-3f);  // facing -x
    RunSeconds(0.6f, kStep);
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_Kick);
    RunSeconds(1.0f, kStep);  // 1.6 s
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_Run);
    EXPECT_LT(player.GetTransform().Position().x, 15.f);
    RunSeconds(2.0f, kStep);  // 3.6 s
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_Look);
    EXPECT_NEAR(player.GetTransform().Position().x, 0.f, 1e-4f);
    // The two checks bracket the start: no handler at 5.0 s, one at 5.3 s. The times in these
    // notes leave out the 0.06 s that ShowPlayer has already run.
    RunSeconds(1.4f, kStep);  // 5.0 s
    EXPECT_EQ(Engine::Input::OnFingerDown().Count(), handlersBefore);
    RunSeconds(0.3f, kStep);  // 5.3 s
    EXPECT_EQ(Engine::Input::OnFingerDown().Count(), handlersBefore + 1);
    EXPECT_NEAR(player.GetTransform().EulerAngles().y, 0.f, 1e-2f);
    EXPECT_EQ(AnimOf(player), PlayerRootEntity::Ani_Run);
}

TEST_F(PlayerTest, AnOpeningCutShortByAHideStartsNothing) {
    auto& settings = Engine::GameObject::Create("Settings").AddComponent<GameSetting>();
    settings.Setting()->OpenBankView = true;
    const std::size_t handlersBefore = Engine::Input::OnFingerDown().Count();
    ShowPlayer();
    // Stops well inside the opening, with its later steps still waiting.
    RunSeconds(1, kStep);
    entities->HideAllLoadedEntities();
    settings.Setting()->OpenBankView = false;
    PlayerRootEntity& again = ShowPlayer();  // the pooled instance, on a level without the opening
    EXPECT_EQ(again.GetTransform().Position(), Vec3(0, 0, 0));
    EXPECT_EQ(Engine::Input::OnFingerDown().Count(), handlersBefore + 1);
    // Takes the clock past the point where the first opening would have ended. A leftover step
    // would show as a second handler or as a player moved off the origin.
    RunSeconds(5, kStep);
    EXPECT_EQ(Engine::Input::OnFingerDown().Count(), handlersBefore + 1);
    EXPECT_EQ(again.GetTransform().Position(), Vec3(0, 0, 0));
}

TEST_F(PlayerTest, ContactsAndMovesStopOnceTheLevelHasFinished) {
    PlayerRootEntity& player = ShowPlayer();
    // Set by hand after the player is shown, so no run is recorded as finished. The list checked
    // at the end stays empty unless the late arrest adds to it.
    Game::Instance().State = GameState::Finish;
    PlaceObstacle(CheckObstacleType::Car, 1);
    RunSeconds(0.5f, kStep);
    EXPECT_EQ(player.CurPlayerState(), PlayerState::Body);
    EXPECT_EQ(player.GetTransform().Position(), Vec3(0, 0, 0));
    player.JudgeBeCatched();  // a late arrest does not finish the level again
    EXPECT_TRUE(RunStats::Get().Finished().empty());
}

}  // namespace

/*
 * Steps the level's obstacles, speed boosters and parked vehicles through fixed frames and checks
 * what they answer when touched and how they move. A touch is played by calling the object's own
 * query, and that call often changes the object: a wheel freezes, a vehicle is used up, a police
 * car starts its chase. The base fixture supplies the configuration and a started game. The police
 * fixture adds a scene with a car and an officer, and a finder through which the car reads the
 * player's state, bonus and position from the test. Chase times are counted from the moment of the
 * touch.
 */
#include "support/TestWorld.h"

#include "engine/animation/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "framework/config/ConfigComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/game/Game.h"
#include "zidi/game/Register.h"
#include "zidi/npc/LevelObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using ZIDI::CheckObstacleType;
using ZIDI::PlayerState;

constexpr float kFrame = 1.f / 50.f;  // one physics step per frame keeps the timings exact

// A world with the configuration the boosters read and a game driver.
class LevelObjectsTest : public ::Test::WorldFixture {
protected:
    LevelObjectsTest() {
        ZIDI::RegisterLevelComponents();
        auto& services = Engine::GameObject::Create("Services");
        auto& config = services.AddComponent<Framework::ConfigComponent>();
        // The two values are given as text and come back as the numbers 8 and 4 from the pad's and
        // the road's IGetSpeedNum.
        config.AddConfig("AddSpeed.Accelerate", "8");
        config.AddConfig("AddSpeed.Road", "4");
        ZIDI::GameEntry::InitBuiltinComponents();
        // Some tests below set the state to Finish, so it is put back to Started for each test.
        ZIDI::Game::Instance().State = ZIDI::GameState::Started;
    }

    template <class T>
    T& Place(const std::string& name, Engine::Vec3 position = {}) {
        Engine::GameObject& object = Engine::GameObject::Create(name);
        // The position is set before the component is added, so a component that reads it on being
        // added finds the right place.
        object.GetTransform().SetPosition(position);
        return object.AddComponent<T>();
    }
};

TEST_F(LevelObjectsTest, PassiveObjectsAnswerWhatTheyAre) {
    EXPECT_EQ(Place<ZIDI::SceneRoadblock>("Block").GetCheckObstacleType(),
              CheckObstacleType::Roadblock);
    EXPECT_EQ(Place<ZIDI::SceneOiltank>("Tank").GetCheckObstacleType(), CheckObstacleType::Oiltank);
    EXPECT_EQ(Place<ZIDI::SceneEndLine>("EndLine").GetCheckPointType(),
              ZIDI::CheckPointType::EndLine);
}

TEST_F(LevelObjectsTest, TheInterfaceIsFoundOnTheTouchedObjectOrItsAncestors) {
    auto& tank = Place<ZIDI::SceneOiltank>("Tank");
    // The child carries no obstacle component of its own, so the search has to climb to the tank
    // to find one.
    Engine::GameObject& collider = Engine::GameObject::Create("Shell", &tank.GetTransform());
    Engine::GameObject& stranger = Engine::GameObject::Create("Stranger");
    EXPECT_EQ(ZIDI::FindInParents<ZIDI::ICheckObstacle>(collider), &tank);
    EXPECT_EQ(ZIDI::FindInParents<ZIDI::ICheckObstacle>(stranger), nullptr);
    // The same climb passes the tank, but the tank grants no speed, so asking for that interface
    // gives null.
    EXPECT_EQ(ZIDI::FindInParents<ZIDI::IAddSpeed>(collider), nullptr);
}

// A gear wheel group child with its wheel and markers at the given world x.
ZIDI::SceneGearwheel& MakeGearwheel(float minX, float maxX, bool withMarkers = true) {
    Engine::GameObject& gear = Engine::GameObject::Create("Gear01");
    Engine::GameObject::Create("Wheel", &gear.GetTransform());
    if (withMarkers) {
        Engine::GameObject::Create("MaxX", &gear.GetTransform())
            .GetTransform()
            .SetPosition({maxX, 0, 0});
        Engine::GameObject::Create("MinX", &gear.GetTransform())
            .GetTransform()
            .SetPosition({minX, 0, 0});
    }
    // Added last, so the wheel and markers already exist when the component looks for them.
    return gear.AddComponent<ZIDI::SceneGearwheel>();
}

Engine::Transform& WheelOf(ZIDI::SceneGearwheel& gear) {
    // Needs a child called Wheel; a gear built without one must not be passed in.
    return *gear.GetTransform().Find("Wheel");
}

TEST_F(LevelObjectsTest, GearWheelSwingsBetweenItsMarkersAndSpins) {
    auto& gear = MakeGearwheel(-3, 3);
    RunFrames(1, kFrame);
    EXPECT_FLOAT_EQ(gear.MinX(), -3);
    EXPECT_FLOAT_EQ(gear.MaxX(), 3);
    // One frame of 0.02 s at 4 units a second moves the wheel 0.08 units; the same frame turns it
    // 8 degrees.
    EXPECT_NEAR(WheelOf(gear).Position().x, 4 * kFrame, 1e-5f);
    EXPECT_NEAR(WheelOf(gear).LocalEulerAngles().z, 8, 1e-3f);

    // 4 units a second: past +3 after 0.75 s, then back towards -3.
    RunSeconds(1.0f, kFrame);
    // After about 1.02 s the wheel has covered some 4.08 units: 3 out to the upper marker and
    // about 1 back.
    EXPECT_EQ(gear.Dir(), -1);
    float lowest = 0;
    // 200 frames are 4 s, or 16 units of travel. A full swing there and back is 12, so the lower
    // marker is reached wherever the wheel started.
    for (int i = 0; i < 200; ++i) {
        RunFrames(1, kFrame);
        lowest = std::min(lowest, WheelOf(gear).Position().x);
    }
    // The wheel may overshoot by up to one frame's step of 0.08 before it turns, which the
    // tolerance of 0.1 covers.
    EXPECT_NEAR(lowest, -3, 0.1f) << "it turns back at the lower marker";
}

TEST_F(LevelObjectsTest, GearWheelWithEqualMarkersOnlySpins) {
    auto& gear = MakeGearwheel(2, 2);
    RunFrames(10, kFrame);
    // The wheel stays at 0 and is not drawn to the markers at 2.
    EXPECT_FLOAT_EQ(WheelOf(gear).Position().x, 0);
    // For a turn about z, this component is the sine of half the angle, so 0.1 asks for a turn of
    // more than about 11.5 degrees.
    EXPECT_GT(std::abs(WheelOf(gear).LocalRotation().z), 0.1f);
}

TEST_F(LevelObjectsTest, GearWheelFreezesAtOnceWhenTouched) {
    auto& gear = MakeGearwheel(-3, 3);
    RunFrames(10, kFrame);
    // The query is the touch itself: asking for the type also marks the wheel dead, so it cannot
    // be used as a harmless check.
    EXPECT_EQ(gear.GetCheckObstacleType(), CheckObstacleType::Wheel);
    EXPECT_TRUE(gear.IsDead());
    // Sampled after the touch and compared exactly ten frames later, so even a single further step
    // of movement or spin would show.
    const Engine::Vec3 position = WheelOf(gear).Position();
    const Engine::Quat rotation = WheelOf(gear).LocalRotation();
    RunFrames(10, kFrame);
    EXPECT_EQ(WheelOf(gear).Position(), position);
    EXPECT_EQ(WheelOf(gear).LocalRotation(), rotation);
}

TEST_F(LevelObjectsTest, GearWheelWithoutMarkersKeepsTheDefaultBoundsAndWithoutWheelDoesNothing) {
    auto& unmarked = MakeGearwheel(0, 0, false);
    auto& wheelless = Place<ZIDI::SceneGearwheel>("Gear02");
    RunFrames(40, kFrame);
    EXPECT_FLOAT_EQ(unmarked.MinX(), -1);
    EXPECT_FLOAT_EQ(unmarked.MaxX(), 1);
    // 40 frames would carry the wheel 3.2 units if nothing turned it back. The limit is the
    // default bound of 1 plus one frame's step.
    EXPECT_LE(WheelOf(unmarked).Position().x, 1 + 4 * kFrame);
    // With no wheel to move, the direction keeps its starting value, yet the gear still answers as
    // an obstacle.
    EXPECT_EQ(wheelless.Dir(), 1);
    EXPECT_EQ(wheelless.GetCheckObstacleType(), CheckObstacleType::Wheel);
}

TEST_F(LevelObjectsTest, SpeedPadGrantsItsBonusOnceAndVanishes) {
    auto& pad = Place<ZIDI::SceneAccelerate>("Pad");
    EXPECT_EQ(pad.GetCheckObstacleType(), CheckObstacleType::Accelerate);
    EXPECT_FLOAT_EQ(pad.IGetSpeedNum(), 8);
    // Checked after both answers were read, so the pad could still name its type and its bonus
    // before it went inactive.
    EXPECT_FALSE(pad.GetGameObject().ActiveSelf()) << "a vanished pad is not met again";
}

TEST_F(LevelObjectsTest, AccelerationRoadGrantsOnEveryEntryAndScrollsItsTexture) {
    auto& road = Place<ZIDI::SceneAccelerationRoad>("Stretch");
    Engine::GameObject& deco = Engine::GameObject::Create("Deco", &road.GetTransform());
    // The mesh sits two levels down and is added after the road component, so the road has to look
    // for it later than its own creation and deeper than its direct children.
    Engine::GameObject& mesh = Engine::GameObject::Create("Road", &deco.GetTransform());
    auto& renderer = mesh.AddComponent<Engine::MeshRenderer>();
    RunFrames(25, kFrame);
    ASSERT_EQ(road.RoadMesh(), &renderer) << "the mesh is found below a child too";
    // 25 frames are 0.5 s, and at -2 a second the offset reaches -1.
    EXPECT_NEAR(renderer.GetMaterial().MainTextureOffset().y, -2.f * 25 * kFrame, 1e-4f);

    // Unlike the pad, the road gives its bonus again on repeated calls and stays active.
    for (int entry = 0; entry < 3; ++entry)
        EXPECT_FLOAT_EQ(road.IGetSpeedNum(), 4);
    EXPECT_TRUE(road.GetGameObject().ActiveSelf());
}

TEST_F(LevelObjectsTest, AccelerationRoadWithoutMeshStillGrants) {
    auto& road = Place<ZIDI::SceneAccelerationRoad>("Bare");
    RunFrames(3, kFrame);
    // A missing mesh stops the scrolling alone; the bonus does not depend on it.
    EXPECT_EQ(road.RoadMesh(), nullptr);
    EXPECT_FLOAT_EQ(road.IGetSpeedNum(), 4);
}

TEST_F(LevelObjectsTest, ParkedVehiclesAreTakenOnce) {
    struct Case {
        const char* name;
        CheckObstacleType first;
    };
    // The object's name decides the kind of vehicle. Trolley is not a known one and answers None,
    // but it is used up and switched off like the others.
    for (const Case& c :
         {Case{"SportsCars", CheckObstacleType::Car}, Case{"Motorcycle", CheckObstacleType::Motor},
          Case{"Trolley", CheckObstacleType::None}}) {
        auto& vehicle = Place<ZIDI::SceneVehicle>(c.name);
        RunFrames(1, kFrame);
        EXPECT_EQ(vehicle.GetCheckObstacleType(), c.first) << c.name;
        EXPECT_FALSE(vehicle.GetGameObject().ActiveSelf()) << c.name;
        EXPECT_EQ(vehicle.GetCheckObstacleType(), CheckObstacleType::None) << c.name << " used";
    }
}

// A police car on the track with its officer, and a player it may chase.
class PoliceCarTest : public LevelObjectsTest {
protected:
    PoliceCarTest() {
        constexpr const char* kScene = R"({"name": "Chase", "objects": [
          {"name": "PoliceCar", "transform": {"position": [-3, 0, 20]}, "children": [
            {"name": "CarBody"},
            {"name": "PoliceMan", "transform": {"position": [1.6, 0, 1.2]}, "components": [
              {"type": "Animator", "controller": "PoliceMan",
               "states": [{"name": "Ani_NpcWalk", "length": 1.0, "loop": true},
                          {"name": "Ani_Police2Aming", "length": 1.0, "loop": true}]}]}]}]})";
        std::string error;
        Engine::Scene* scene = Engine::LoadSceneDocument(kScene, "Chase.scene", &error);
        EXPECT_NE(scene, nullptr) << error;
        // The component is added after the scene has loaded, so the officer is already there as a
        // child to be found and hidden.
        car = &world().Scenes().FindObjectByName("PoliceCar")->AddComponent<ZIDI::SceneVehicle>();
        car->SetChasedPlayerFinder([this]() -> std::optional<ZIDI::ChasedPlayer> {
            // Built afresh on each call from the fixture's fields, so a test steers the chase by
            // assigning state or bonus between frames. The callback counts arrests instead of
            // failing a level.
            return ZIDI::ChasedPlayer{&player.GetTransform(), state, bonus, [this] { ++catches; }};
        });
        player.GetTransform().SetPosition({0, 0, 10});
        RunFrames(1, kFrame);
    }

    // Runs until `seconds` have passed since the touch at `touchTime`.
    void RunUntilAfterTouch(double touchTime, double seconds) {
        // The small margin absorbs rounding in the summed clock. Without it, a time that lands
        // just short of the target would run one frame too many.
        while (world().GetTime().time < touchTime + seconds - 1e-6)
            RunFrames(1, kFrame);
    }

    // Created before the constructor's body runs, so the player exists by the time the finder is
    // handed to the car.
    Engine::GameObject& player = Engine::GameObject::Create("Player");
    ZIDI::SceneVehicle* car = nullptr;
    PlayerState state = PlayerState::Body;
    float bonus = 0;
    int catches = 0;
};

TEST_F(PoliceCarTest, OfficerWaitsHiddenUntilTheArrest) {
    EXPECT_EQ(car->Type(), CheckObstacleType::PoliceCar);
    ASSERT_NE(car->PoliceManTransform(), nullptr);
    EXPECT_FALSE(car->PoliceManTransform()->GetGameObject().ActiveSelf());
}

TEST_F(PoliceCarTest, TouchedWhileDrivingItAnswersNoneAndStaysFree) {
    state = PlayerState::Car;
    EXPECT_EQ(car->GetCheckObstacleType(), CheckObstacleType::None);
    EXPECT_FALSE(car->IsUsed());
    // Two seconds is well past the one second after which a chase would begin, so standing still
    // here shows that none was started.
    RunSeconds(2, kFrame);
    EXPECT_FALSE(car->IsMoving());

    state = PlayerState::Body;
    // The earlier touch while driving did not use the car up, so it still answers once the player
    // is on foot. After this the next touch gets None.
    EXPECT_EQ(car->GetCheckObstacleType(), CheckObstacleType::PoliceCar);
    EXPECT_TRUE(car->IsUsed());
    EXPECT_TRUE(car->GetGameObject().ActiveSelf()) << "a police car is not taken over";
    EXPECT_EQ(car->GetCheckObstacleType(), CheckObstacleType::None);
}

TEST_F(PoliceCarTest, ChasesAfterOneSecondAndCutsInNineUnitsAheadAtThreeAndAHalf) {
    const double touch = world().GetTime().time;
    ASSERT_EQ(car->GetCheckObstacleType(), CheckObstacleType::PoliceCar);
    // The pairs of times around 1, 2.5 and 3.5 s leave about two frames on either side, so each
    // change is pinned to its moment without depending on the exact frame.
    RunUntilAfterTouch(touch, 0.96);
    EXPECT_FALSE(car->IsMoving());
    // Taken while the car still stands. From 1 s to 3.46 s it drives for about 2.46 s, or 36.9
    // units at 15 a second, close to the 36.75 expected below.
    const float startZ = car->GetTransform().Position().z;
    RunUntilAfterTouch(touch, 1.06);
    EXPECT_TRUE(car->IsMoving());

    RunUntilAfterTouch(touch, 2.46);
    EXPECT_FALSE(car->CanHit());
    RunUntilAfterTouch(touch, 2.56);
    EXPECT_TRUE(car->CanHit());
    RunUntilAfterTouch(touch, 3.46);
    EXPECT_TRUE(car->IsMoving());
    // 15 units a second along its own forward for about 2.5 s.
    EXPECT_NEAR(car->GetTransform().Position().z - startZ, 15 * 2.45, 15 * 0.1);
    EXPECT_EQ(catches, 0);

    // The player is moved just before the cut-in, so the car has to use the position of that
    // moment, not the one at the touch. It should end at the player's x of 2 and at z 40 + 9 = 49.
    player.GetTransform().SetPosition({2, 0, 40});
    RunUntilAfterTouch(touch, 3.56);
    EXPECT_FALSE(car->IsMoving());
    RunUntilAfterTouch(touch, 4.0);
    const Engine::Vec3 at = car->GetTransform().Position();
    EXPECT_NEAR(at.x, 2, 1e-3f);
    EXPECT_NEAR(at.z, 49, 1e-3f);
    EXPECT_EQ(catches, 1);
    Engine::GameObject& officer = car->PoliceManTransform()->GetGameObject();
    EXPECT_TRUE(officer.ActiveSelf());
    EXPECT_EQ(officer.GetComponent<Engine::Animator>()->CurrentStateName(), "Ani_Police2Aming");
    // A further second shows that the arrest is made once and not repeated in later frames.
    RunSeconds(1, kFrame);
    EXPECT_EQ(catches, 1);
}

TEST_F(PoliceCarTest, NoArrestWhenAConditionFailsAtItsMoment) {
    struct Case {
        const char* what;
        // The bonus is looked at twice, at 2.5 s and at 3.5 s, and a value of 3 at either moment
        // is enough to call off the arrest.
        float bonusAtTwoAndAHalf;
        float bonusAtThreeAndAHalf;
        PlayerState stateAtThreeAndAHalf;
        ZIDI::GameState gameAtThreeAndAHalf;
    };
    const Case cases[] = {
        {"speeding at 2.5 s", 3, 0, PlayerState::Body, ZIDI::GameState::Started},
        {"speeding at 3.5 s", 0, 3, PlayerState::Body, ZIDI::GameState::Started},
        {"driving at 3.5 s", 0, 0, PlayerState::Car, ZIDI::GameState::Started},
        {"level over at 3.5 s", 0, 0, PlayerState::Body, ZIDI::GameState::Finish},
    };
    for (const Case& c : cases) {
        // A separate car for each case, because a touched one is used up. It has no officer child,
        // and the fixture's own car is never touched here.
        auto& chaser = Place<ZIDI::SceneVehicle>("PoliceCar", {3, 0, 20});
        chaser.SetChasedPlayerFinder([this]() -> std::optional<ZIDI::ChasedPlayer> {
            return ZIDI::ChasedPlayer{&player.GetTransform(), state, bonus, [this] { ++catches; }};
        });
        // Puts back what the previous case changed, before the new car is touched.
        state = PlayerState::Body;
        bonus = 0;
        catches = 0;
        ZIDI::Game::Instance().State = ZIDI::GameState::Started;
        RunFrames(1, kFrame);
        const double touch = world().GetTime().time;
        ASSERT_EQ(chaser.GetCheckObstacleType(), CheckObstacleType::PoliceCar) << c.what;
        bonus = c.bonusAtTwoAndAHalf;
        // Stopping at 3.0 s lies between the two checks: the first bonus is in force at 2.5 s, and
        // the values set next are in force at 3.5 s.
        RunUntilAfterTouch(touch, 3.0);
        bonus = c.bonusAtThreeAndAHalf;
        state = c.stateAtThreeAndAHalf;
        ZIDI::Game::Instance().State = c.gameAtThreeAndAHalf;
        RunUntilAfterTouch(touch, 3.6);
        // Sampled just after the 3.5 s check and compared at 4.5 s, so a car that still cut in or
        // rolled on would be noticed.
        const Engine::Vec3 stopped = chaser.GetTransform().Position();
        RunUntilAfterTouch(touch, 4.5);
        EXPECT_FALSE(chaser.IsMoving()) << c.what;
        EXPECT_EQ(chaser.GetTransform().Position(), stopped) << c.what << ": it stops where it is";
        EXPECT_EQ(catches, 0) << c.what;
        world().Destroy(chaser.GetGameObject());
    }
}

TEST_F(PoliceCarTest, LevelEndingDuringTheCutInIsNotFailedAfterwards) {
    const double touch = world().GetTime().time;
    ASSERT_EQ(car->GetCheckObstacleType(), CheckObstacleType::PoliceCar);
    // By now the cut-in has begun with all its conditions met, so what is tested is the state of
    // the game when the arrest would be counted.
    RunUntilAfterTouch(touch, 3.56);
    ZIDI::Game::Instance().State = ZIDI::GameState::Finish;
    // In the full chase the arrest is counted by 4.0 s, so at 4.2 s a missing one was held back,
    // not merely late.
    RunUntilAfterTouch(touch, 4.2);
    EXPECT_EQ(catches, 0);
}

TEST_F(PoliceCarTest, ADestroyedCarSkipsItsPendingSteps) {
    ASSERT_EQ(car->GetCheckObstacleType(), CheckObstacleType::PoliceCar);
    world().Destroy(car->GetGameObject());
    // Five seconds outlasts the steps at 1, 2.5 and 3.5 s and the arrest after them, so one still
    // running for the destroyed car would have come due.
    RunSeconds(5, kFrame);
    EXPECT_EQ(catches, 0);
}

}  // namespace

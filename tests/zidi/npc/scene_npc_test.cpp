/*
 * Steps scene NPCs through being knocked over, following the player, leaping or shooting, and
 * being retired, with a player entity built from table rows. Time advances only through RunFrames
 * and RunSeconds at a fixed 0.02 s, so most tests check just before and just after a deadline.
 * Outcomes are read from the NPC's state key, ragdoll and animator, from the player, from the
 * RunStats counters and from the trace's leap events. A test that changes a config value does so
 * before it places its NPC. Several values live outside the fixture, such as the follow slots, the
 * attack sound index, RunStats and the game state, so the constructor sets them before each test.
 */
#include "support/TestWorld.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "framework/config/ConfigComponent.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DREntity.h"
#include "zidi/data/DRNpc.h"
#include "zidi/entities/EntityExtension.h"
#include "zidi/entities/PlayerEvents.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/entities/Register.h"
#include "zidi/game/Game.h"
#include "zidi/game/RunStats.h"
#include "zidi/game/TraceWriter.h"
#include "zidi/npc/AIUtility.h"
#include "zidi/npc/NpcStates.h"
#include "zidi/npc/Register.h"
#include "zidi/npc/SceneNpcComp.h"
#include "zidi/npc/StepLookahead.h"
#include "zidi/ui/SoundExtension.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZIDI;
using Engine::Vec3;

// The shipped player and bullet templates behind an entity manager, the NPC
// row that pays every NPC, a main camera that sees the road ahead of it, and
// a level in play at the fixed step. NPCs are built as a level scene places
// them.
class SceneNpcTest : public ::Test::WorldFixture {
protected:
    static constexpr float kStep = 0.02f;

    // The order matters: components are registered and the services, tables and entity groups
    // filled before the player is shown, and the player is shown while State is still Loaded. Only
    // then does State become Started, so the test body begins with a level in play and a player
    // that already exists.
    SceneNpcTest() {
        RegisterPlayerComponents();
        RegisterNpcComponents();
        AIUtility::ClearFollowPos();
        SoundExtension::CurAttackIndex() = 1;
        auto& services = Engine::GameObject::Create("Services");
        events = &services.AddComponent<Framework::EventComponent>();
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(ZIDI_TEST_CONTENT_DIR);
        config = &services.AddComponent<Framework::ConfigComponent>();
        // Defaults the timings below rest on: an NPC placed about 1 unit from the player is inside
        // the leap distance of 3, a leap starts 0.5 s after it is scheduled, and three followers
        // fill the cap. Tests that need other values replace them with SetConfig.
        for (auto [key, value] : {std::pair{"Player.MaxAddSpeed", "20"},
                                  {"Player.SubSpeed", "0"},
                                  {"Player.MaxFollowNum", "3"},
                                  {"Npc.FollowDis", "2.5"},
                                  {"Npc.SwoopDealy", "0.5"},
                                  {"Npc.FireDis", "14"},
                                  {"Npc.SwoopDis", "3"}})
            config->AddConfig(key, value);
        auto& tables = services.AddComponent<Framework::DataTableComponent>();
        auto* entityTable = tables.CreateDataTable<DREntity>();
        for (const char* row : {"\t1\tPlayer\tPlayerRoot", "\t6001\tBullet\tPoliceBullet"})
            EXPECT_TRUE(entityTable->AddDataRow(row, {}));
        // The 10 and 0.5 at the end of this row come back in the tests as the money paid for a
        // knock and the speed it adds.
        EXPECT_TRUE(tables.CreateDataTable<DRNpc>()->AddDataRow("\t1\tNormal\t1\t10\t0.5", {}));
        entities = &services.AddComponent<Framework::EntityComponent>();
        for (const char* group : {"Default", "Effect", "Item"})
            entities->AddEntityGroup(group, 60, 16, 60, 0);
        GameEntry::InitBuiltinComponents();
        RunStats::Get().Listen(*events);
        trace.Listen(*events);
        auto& view = Engine::GameObject::Create("Main Camera");
        view.SetTag(Engine::Camera::kMainCameraTag);
        view.GetTransform().SetPosition({0, 1, -10});
        camera = &view.AddComponent<Engine::Camera>();
        Game::Instance().State = GameState::Loaded;
        RunStats::Get().BeginLevel(0, 1, "Fixture", "2", 0);
        player = &ShowPlayer();
        Game::Instance().State = GameState::Started;
    }

    // A player that stands still at the origin, so that distances stay put.
    PlayerRootEntity& ShowPlayer() {
        // The lookup by the data's id comes after three frames, to give the entity time to appear.
        // The cast then picks out the player's own type from the general game entity.
        auto data = std::make_shared<PlayerRootData>(1);
        EntityExtension::ShowPlayerRoot(*entities, data);
        RunFrames(3, kStep);
        auto* shown =
            dynamic_cast<PlayerRootEntity*>(EntityExtension::GetGameEntity(*entities, data->Id()));
        EXPECT_NE(shown, nullptr);
        return *shown;
    }

    // Builds the hierarchy by hand: collider and kinematic body on the root, animator and ragdoll
    // on the child "Body", effects beside or below it. The number in the object's name is what
    // gives the NPC its type. SceneNpcComp is added last, when the children it works with exist.
    SceneNpcComp& PlaceNpc(int type, Vec3 position) {
        auto& npc = Engine::GameObject::Create("NPC" + std::to_string(type));
        npc.GetTransform().SetPosition(position);
        npc.AddComponent<Engine::Rigidbody>().SetIsKinematic(true);
        npc.AddComponent<Engine::BoxCollider>();
        auto& body = Engine::GameObject::Create("Body", &npc.GetTransform());
        // The animation states carry names and nothing else, which is enough for CurrentStateName
        // to report what was played. "Default" goes in first and is where an NPC without an idle
        // animation of its own remains.
        Engine::AnimatorController controller("Npc");
        controller.AddState({"Default"});
        for (std::string_view state :
             {SceneNpcComp::Ani_Npc3ldle1, SceneNpcComp::Ani_Npc4ldle1, SceneNpcComp::Ani_Npc4ldle2,
              SceneNpcComp::Ani_NpcCell, SceneNpcComp::Ani_NpcHandleboy1,
              SceneNpcComp::Ani_NpcHandlegile1, SceneNpcComp::Ani_NpcRun1,
              SceneNpcComp::Ani_NpcStandby1, SceneNpcComp::Ani_NpcSwoop, SceneNpcComp::Ani_NpcWalk,
              SceneNpcComp::Ani_Police2Attack, SceneNpcComp::Ani_Police2AttackMove})
            controller.AddState({std::string(state)});
        body.AddComponent<Engine::Animator>().SetController(std::move(controller));
        body.AddComponent<Engine::Ragdoll>();
        Engine::GameObject::Create("FX_Heart1", &npc.GetTransform());
        // Type 101 gets a scope, a shooting effect and a muzzle point under the body, while other
        // types get the exclamation burst under the root. Exclamation() therefore must not be
        // called for a 101, as it would dereference a child that was not created.
        if (type == 101) {
            Engine::GameObject::Create("Scope1", &body.GetTransform())
                .AddComponent<Engine::MeshRenderer>();
            Engine::GameObject::Create("FX_Shoot", &body.GetTransform());
            Engine::GameObject::Create("Point", &body.GetTransform())
                .GetTransform()
                .SetLocalPosition({0, 1.2f, 0.5f});
        } else {
            Engine::GameObject::Create("FX_Exclamations1", &npc.GetTransform())
                .AddComponent<Engine::ParticleBurst>();
        }
        auto& comp = npc.AddComponent<SceneNpcComp>();
        const Engine::Ref<PlayerRootEntity> target(player);
        comp.SetPlayerFinder([target] { return target.Get(); });
        // One frame runs before the NPC is handed back because Fsm() is null until then. The
        // player finder is set ahead of it, so that first frame can already find the player.
        RunFrames(1, kStep);
        return comp;
    }

    // Knocks the NPC over and reports what the player's callback saw.
    SceneNpcFState Hit(SceneNpcComp& npc) {
        // The lambda writes to this local by reference, so the result depends on BeHit calling it
        // before returning. None coming back would mean that the callback did not run.
        SceneNpcFState seen = SceneNpcFState::None;
        npc.BeHit(*player, [&](Engine::Transform&, SceneNpcFState state) { seen = state; });
        return seen;
    }

    void SetConfig(const char* key, const char* value) {
        // The old entry goes first, so that the key ends up with the new value alone.
        config->RemoveConfig(key);
        config->AddConfig(key, value);
    }

    // Turns the camera round, so that the road is behind it, or back.
    void LookAway(bool away) { camera->GetTransform().SetEulerAngles({0, away ? 180.f : 0.f, 0}); }

    static Engine::ParticleBurst& Exclamation(const SceneNpcComp& npc) {
        return *npc.GetTransform()
                    .Find("FX_Exclamations1")
                    ->GetGameObject()
                    .GetComponent<Engine::ParticleBurst>();
    }

    // The seconds of every leap event in the trace so far.
    std::vector<std::string> LeapEvents() {
        // Keeps the events that begin with "Leap" and drops the rest of what was taken from the
        // trace, so a test that also needs other events must not fetch them through this.
        std::vector<std::string> leaps;
        for (std::string& event : trace.TakeEvents())
            if (event.starts_with("Leap"))
                leaps.push_back(std::move(event));
        return leaps;
    }
    static float LeapSeconds(const std::string& event) {
        // Skips the five characters of "Leap:" and parses the remainder, so "Leap:0.5" gives 0.5.
        // The text holds one decimal, so the result is a rounded time.
        return std::stof(event.substr(std::string_view("Leap:").size()));
    }

    static bool RagdollOn(const SceneNpcComp& npc) {
        const auto* body = npc.GetTransform().Find("Body");
        return body->GetGameObject().GetComponent<Engine::Ragdoll>()->IsRagdollEnabled();
    }
    static bool Active(const SceneNpcComp& npc) { return npc.GetGameObject().ActiveSelf(); }
    // Usable once the NPC's first frame has run, since the machine is missing before that. Casting
    // to a reference throws std::bad_cast on a wrong state type, where a pointer cast would give
    // null.
    static const SceneNpcFollowState& FollowState(const SceneNpcComp& npc) {
        return dynamic_cast<const SceneNpcFollowState&>(
            *npc.Fsm()->States().at(SceneNpcFState::Follow));
    }

    // The raw pointers below refer to components and an entity made during construction. The
    // fixture only borrows them and does not delete them.
    Framework::EventComponent* events = nullptr;
    // Hears the trace's moments, as the run's trace writer does.
    ZIDI::TraceWriter trace;
    Framework::ConfigComponent* config = nullptr;
    Framework::EntityComponent* entities = nullptr;
    Engine::Camera* camera = nullptr;
    PlayerRootEntity* player = nullptr;
};

// Type 42 has no idle animation of its own: NpcType still takes the number from the name, the
// animator stays in "Default", and the NPC is paid and idles like the others.
TEST_F(SceneNpcTest, TheNameGivesTheTypeAndItsIdleAnimation) {
    struct Case {
        int type;
        std::string_view animation;
    };
    for (const Case c :
         {Case{1, SceneNpcComp::Ani_NpcWalk}, Case{2, SceneNpcComp::Ani_NpcCell},
          Case{3, SceneNpcComp::Ani_Npc3ldle1}, Case{7, SceneNpcComp::Ani_NpcHandleboy1},
          Case{101, SceneNpcComp::Ani_NpcStandby1}, Case{42, "Default"}}) {
        SceneNpcComp& npc = PlaceNpc(c.type, {0, 0, 50});
        EXPECT_EQ(static_cast<int>(npc.NpcType), c.type);
        EXPECT_EQ(npc.GetAnimator()->CurrentStateName(), c.animation) << c.type;
        EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Idle);
        EXPECT_EQ(npc.AddMoneyNum(), 10) << "every type pays the row of type 1";
    }
    // The scope starts hidden and is shown once the officer follows, which the shooting test
    // checks.
    SceneNpcComp& officer = PlaceNpc(101, {0, 0, 60});
    EXPECT_FALSE(officer.Scope()->GetGameObject().ActiveSelf());
}

// The machine is made with the component but runs only from its first frame.
TEST_F(SceneNpcTest, TheMachineRunsFromTheFirstFrame) {
    // PlaceNpc is bypassed because it runs a frame itself. This NPC also has no children and no
    // player finder, and still has to reach Idle.
    auto& npc = Engine::GameObject::Create("NPC1").AddComponent<SceneNpcComp>();
    EXPECT_EQ(npc.Fsm(), nullptr);
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::None);
    RunFrames(1, kStep);
    ASSERT_NE(npc.Fsm(), nullptr);
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Idle);
}

// The first knock pays the player, hides the heart, turns the ragdoll on and moves the sound index
// from 1 to 2. A repeated knock still reports the state to the callback but leaves money, index
// and hit count as they were.
TEST_F(SceneNpcTest, AKnockPaysOnceAndTheBystanderFollowsTwoSecondsLater) {
    SceneNpcComp& npc = PlaceNpc(1, {0, 0, 1});
    EXPECT_EQ(Hit(npc), SceneNpcFState::Idle);
    EXPECT_TRUE(npc.IsBeHit());
    EXPECT_TRUE(RagdollOn(npc));
    EXPECT_EQ(player->AddMoneyNum(), 10);
    EXPECT_FLOAT_EQ(player->GetAddSpeed(), 0.5f);
    EXPECT_FALSE(npc.GetTransform().Find("FX_Heart1")->GetGameObject().ActiveSelf());
    EXPECT_EQ(SoundExtension::CurAttackIndex(), 2);

    // The second touch only reaches the player's callback.
    EXPECT_EQ(Hit(npc), SceneNpcFState::Idle);
    EXPECT_EQ(player->AddMoneyNum(), 10);
    EXPECT_EQ(SoundExtension::CurAttackIndex(), 2);
    EXPECT_EQ(RunStats::Get().Current().npcsHit, 1);

    // Checks at 1.9 s and 2.1 s enclose the two-second wait on the ground. Getting up turns the
    // ragdoll off, starts the run animation and takes one follower place from the player.
    RunSeconds(1.9f, kStep);
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Idle);
    RunSeconds(0.2f, kStep);
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Follow);
    EXPECT_FALSE(RagdollOn(npc));
    EXPECT_EQ(npc.GetAnimator()->CurrentStateName(), SceneNpcComp::Ani_NpcRun1);
    EXPECT_EQ(player->FollowNum(), 1);
    const SceneNpcFollowState& follow = FollowState(npc);
    // Both values are held to half-open ranges instead of exact numbers: a distance of 2 may
    // occur, 2.5 may not.
    EXPECT_GE(follow.MinDolloDis(), 2.f);
    EXPECT_LT(follow.MinDolloDis(), 2.5f);
    EXPECT_GE(follow.FollowX(), -0.6f);
    EXPECT_LT(follow.FollowX(), 0.6f);
}

// The hints a step leaves for the next: each NPC's, at its place in the
// order the hooks ran, and no more places than NPCs however many steps ran.
TEST_F(SceneNpcTest, EveryStepNotesWhereEachFollowersReadsLieAtItsPlace) {
    SetConfig("Npc.SwoopDis", "-1");  // no leaps: they keep following
    SceneNpcComp& first = PlaceNpc(1, {-1, 0, 1});
    SceneNpcComp& second = PlaceNpc(1, {1, 0, 1});
    Hit(first);
    Hit(second);
    RunSeconds(2.5f, kStep);
    ASSERT_EQ(first.CurrentStateKey(), SceneNpcFState::Follow);
    ASSERT_EQ(second.CurrentStateKey(), SceneNpcFState::Follow);

    // Turns an object into the address of its first byte, so that it can be compared with the byte
    // spans in the lookahead. Only where a span begins is checked, not how long it is.
    const auto start = [](const auto& object) {
        return reinterpret_cast<const std::byte*>(&object);
    };
    const StepLookahead& lookahead = StepLookahead::OfThisRun();
    // Places follow the order in which the NPCs were made. Within a place the order is fixed too:
    // component, follow state, root transform, body transform, then the look-at tween, of which
    // only the presence is checked.
    for (const auto& [place, npc] : {std::pair{0u, &first}, std::pair{1u, &second}}) {
        const StepLookahead::Reads reads = lookahead.NotedAt(place);
        EXPECT_EQ(reads[0].data(), start(*npc)) << place;
        EXPECT_EQ(reads[1].data(), start(FollowState(*npc))) << place;
        EXPECT_EQ(reads[2].data(), start(npc->GetTransform())) << place;
        EXPECT_EQ(reads[3].data(), start(*npc->GetTransform().Find("Body"))) << place;
        EXPECT_FALSE(reads[4].empty()) << "the look-at tween of " << place;
    }
    // Two NPCs fill places 0 and 1, so place 2 has to be empty even after more than a hundred
    // steps. Notes that piled up from step to step would show here.
    EXPECT_TRUE(lookahead.NotedAt(2)[0].empty());
}

// The index starts at 1 and alternates, so three knocks leave 2, 1, 2. Each knock needs a fresh
// NPC, since a second touch on the same one does not advance it.
TEST_F(SceneNpcTest, TheAttackSoundIndexIsSharedAcrossNpcs) {
    std::vector<int> indices;
    for (int i = 0; i < 3; ++i) {
        Hit(PlaceNpc(4, {static_cast<float>(i), 0, 30}));
        indices.push_back(SoundExtension::CurAttackIndex());
    }
    EXPECT_EQ(indices, (std::vector<int>{2, 1, 2}));
}

// Three added followers reach Player.MaxFollowNum. The knocked NPC then gets up and plays the run
// animation, but its state stays Idle and it can no longer be hit.
TEST_F(SceneNpcTest, AtTheFollowerCapTheNpcGetsUpAndIsRetired) {
    for (int i = 0; i < 3; ++i)
        player->AddFollowNum(1);
    ASSERT_FALSE(player->IsCanAddFollow());
    SceneNpcComp& npc = PlaceNpc(1, {0, 0, 1});
    Hit(npc);
    RunSeconds(2.05f, kStep);
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Idle);
    EXPECT_FALSE(npc.IsCanHit);
    EXPECT_EQ(npc.GetAnimator()->CurrentStateName(), SceneNpcComp::Ani_NpcRun1);
    // The NPC is still active at 2.75 s after the knock and gone by 2.95 s, which places its
    // retirement roughly 0.8 s after it stands up.
    RunSeconds(0.7f, kStep);
    EXPECT_TRUE(Active(npc));
    RunSeconds(0.2f, kStep);
    EXPECT_FALSE(Active(npc));
}

// The finish comes at 1 s, inside the two-second wait, and the check at 2.5 s is well past it. The
// NPC keeps its ragdoll and stays active: it neither follows nor is retired.
TEST_F(SceneNpcTest, AnNpcKnockedOverJustBeforeTheFinishStaysDown) {
    SceneNpcComp& npc = PlaceNpc(1, {0, 0, 1});
    Hit(npc);
    RunSeconds(1.f, kStep);
    Game::Instance().State = GameState::Finish;
    RunSeconds(1.5f, kStep);
    EXPECT_TRUE(RagdollOn(npc));
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Idle);
    EXPECT_EQ(npc.GetAnimator()->CurrentStateName(), SceneNpcComp::Ani_NpcStandby1);
    EXPECT_TRUE(Active(npc));
}

TEST_F(SceneNpcTest, ALeapStrikesAPlayerOnFootAndEndsInTheRagdoll) {
    SceneNpcComp& npc = PlaceNpc(1, {0, 0, 1});
    Hit(npc);
    RunSeconds(2.05f, kStep);
    ASSERT_EQ(npc.CurrentStateKey(), SceneNpcFState::Follow);
    // Within the leap distance at once: the leap is scheduled, 0.5 s later it starts.
    RunSeconds(0.4f, kStep);
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Follow);
    RunSeconds(0.15f, kStep);
    ASSERT_EQ(npc.CurrentStateKey(), SceneNpcFState::Swoop);
    EXPECT_EQ(RunStats::Get().Current().leaps, 1);

    // A touch during the leap reports Swoop to the callback and ends the run with "Leap" as its
    // cause. The assertion before back() matters, because back() on an empty list is undefined
    // behaviour.
    EXPECT_EQ(Hit(npc), SceneNpcFState::Swoop);
    ASSERT_FALSE(RunStats::Get().Finished().empty());
    EXPECT_EQ(RunStats::Get().Finished().back().cause, "Leap");

    // State is set to Started again so that the next 0.6 s run as play and the leap can finish.
    // The NPC then lies in its ragdoll, Idle and no longer hittable.
    Game::Instance().State = GameState::Started;
    RunSeconds(0.6f, kStep);
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Idle);
    EXPECT_FALSE(npc.IsCanHit);
    EXPECT_TRUE(RagdollOn(npc));
}

TEST(LeapEventTest, CarriesTheSecondsInViewWithOneDecimal) {
    const std::pair<float, const char*> cases[] = {
        {0.5f, "Leap:0.5"},  {0.52f, "Leap:0.5"},   {1.26f, "Leap:1.3"},
        {0.96f, "Leap:1.0"}, {12.34f, "Leap:12.3"}, {0.f, "Leap:0.0"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SceneNpcSwoopState::LeapEvent(seconds), text) << seconds;
}

TEST_F(SceneNpcTest, AFollowerOutOfViewNeitherShoutsNorLeapsUntilSeen) {
    LookAway(true);
    SceneNpcComp& npc = PlaceNpc(1, {0, 0, 1});
    Hit(npc);
    RunSeconds(2.05f, kStep);
    ASSERT_EQ(npc.CurrentStateKey(), SceneNpcFState::Follow);
    // Three seconds is six times the leap delay with the player in range, so being out of view is
    // the only thing left to hold the leap back.
    RunSeconds(3.f, kStep);
    EXPECT_EQ(npc.InViewSeconds(), 0.f);
    EXPECT_FALSE(Exclamation(npc).IsPlaying());
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Follow);
    EXPECT_TRUE(LeapEvents().empty());

    // Seen at last: announced at once, and the leap comes only after the
    // warning, with the time on screen in its event.
    LookAway(false);
    RunFrames(2, kStep);
    EXPECT_TRUE(Exclamation(npc).IsPlaying());
    // Counted from the turn of the camera, this reaches 0.49 s, just short of the 0.5 s delay, and
    // the next run reaches 0.59 s. The time in view can therefore not exceed the 0.6 checked
    // below.
    RunSeconds(0.45f, kStep);
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Follow);
    RunSeconds(0.1f, kStep);
    ASSERT_EQ(npc.CurrentStateKey(), SceneNpcFState::Swoop);
    const std::vector<std::string> leaps = LeapEvents();
    ASSERT_EQ(leaps.size(), 1u);
    EXPECT_GE(LeapSeconds(leaps[0]), SceneNpcFollowState::kFairWarningSeconds);
    EXPECT_LE(LeapSeconds(leaps[0]), 0.6f);
}

// With the delay raised to 1 s, the follower is in view for 0.3 s, hidden for 0.5 s and in view
// again for 0.3 s, 1.1 s in all. The leap falls due about 0.2 s after the follower comes back into
// view, too short a warning, so it is dropped without being counted.
TEST_F(SceneNpcTest, ALeapIsCalledOffWhenItsFollowerWasNotSeenLongEnough) {
    SetConfig("Npc.SwoopDealy", "1");
    SceneNpcComp& npc = PlaceNpc(1, {0, 0, 1});
    // A short burst: only a hold keeps it going for the whole second.
    Exclamation(npc).SetLifetime(0.1f);
    Hit(npc);
    RunSeconds(2.05f, kStep);
    ASSERT_EQ(npc.CurrentStateKey(), SceneNpcFState::Follow);
    ASSERT_TRUE(Exclamation(npc).IsPlaying());
    // Out of sight for half a second of the pending leap, back 0.2 s before it.
    RunSeconds(0.3f, kStep);
    LookAway(true);
    RunSeconds(0.5f, kStep);
    // About 0.8 s into a burst that lasts 0.1 s, so it can only be playing because it is held.
    // Once the leap is called off, Loop() has to be false again.
    EXPECT_TRUE(Exclamation(npc).IsPlaying());
    LookAway(false);
    RunSeconds(0.3f, kStep);
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Follow);
    EXPECT_FALSE(Exclamation(npc).Loop());
    EXPECT_EQ(RunStats::Get().Current().leaps, 0);
    EXPECT_TRUE(npc.IsCanHit);

    // Still following and now seen for long: the next announcement leaps.
    RunSeconds(1.8f, kStep);
    // The 1.8 s leave room for a new announcement and its full 1 s delay. The follower stays in
    // view throughout, so the event reports at least 1 s.
    ASSERT_EQ(npc.CurrentStateKey(), SceneNpcFState::Swoop);
    const std::vector<std::string> leaps = LeapEvents();
    ASSERT_EQ(leaps.size(), 1u);
    EXPECT_GE(LeapSeconds(leaps[0]), 1.f);
}

TEST_F(SceneNpcTest, ALeapIsGivenUpWhenTheBonusIsFiveOrMore) {
    SceneNpcComp& npc = PlaceNpc(1, {0, 0, 1});
    Hit(npc);
    RunSeconds(2.05f, kStep);
    ASSERT_EQ(npc.CurrentStateKey(), SceneNpcFState::Follow);
    // The speed is added while a leap is already pending, so the bonus has to count when the leap
    // falls due and not just when it is scheduled. The NPC ends Idle on its feet, and is inactive
    // 0.85 s later.
    player->AddCurSpeed(5);
    RunSeconds(0.6f, kStep);
    EXPECT_EQ(npc.CurrentStateKey(), SceneNpcFState::Idle);
    EXPECT_FALSE(RagdollOn(npc));
    EXPECT_EQ(RunStats::Get().Current().leaps, 0);
    RunSeconds(0.85f, kStep);
    EXPECT_FALSE(Active(npc));
}

TEST_F(SceneNpcTest, OnlyOneOfTwoBystandersInRangeSchedulesALeap) {
    SceneNpcComp& first = PlaceNpc(1, {0.5f, 0, 1});
    SceneNpcComp& second = PlaceNpc(4, {-0.5f, 0, 1});
    Hit(first);
    Hit(second);
    RunSeconds(2.6f, kStep);
    // The two comparisons are added as 0 or 1, so the test accepts either NPC as the one that
    // leaps and fails on none or both.
    const int swooping = (first.CurrentStateKey() == SceneNpcFState::Swoop) +
                         (second.CurrentStateKey() == SceneNpcFState::Swoop);
    EXPECT_EQ(swooping, 1);
}

TEST_F(SceneNpcTest, AnOfficerInRangeShootsOncePerSixSecondsAndNeverLeaps) {
    // In a car the bullets pass the player, so the level goes on.
    player->DriveCarState();
    RunFrames(2, kStep);
    SceneNpcComp& officer = PlaceNpc(101, {0, 0, 1});
    Hit(officer);
    RunSeconds(2.05f, kStep);
    ASSERT_EQ(officer.CurrentStateKey(), SceneNpcFState::Follow);
    EXPECT_TRUE(officer.Scope()->GetGameObject().ActiveSelf());
    // An officer follows straight behind with no sideways offset, whereas a bystander's lies
    // between -0.6 and 0.6.
    EXPECT_FLOAT_EQ(FollowState(officer).FollowX(), 0.f);
    RunSeconds(0.6f, kStep);
    EXPECT_TRUE(officer.IsShoot());
    const Engine::Color aimed = officer.Scope()
                                    ->GetGameObject()
                                    .GetComponent<Engine::MeshRenderer>()
                                    ->GetMaterial()
                                    .GetColor();
    // Full red and no green is the aiming colour. A tolerance is used because the components are
    // floats.
    EXPECT_NEAR(aimed.r, 1.f, 1e-3f);
    EXPECT_NEAR(aimed.g, 0.f, 1e-3f);
    RunSeconds(0.5f, kStep);
    EXPECT_EQ(RunStats::Get().Current().shots, 1);
    // The running total is now 8.95 s after the knock, still with one shot, and 9.25 s after the
    // next run, with two. Six seconds between them puts the first shot at about 3 s.
    RunSeconds(5.8f, kStep);
    EXPECT_EQ(RunStats::Get().Current().shots, 1);
    RunSeconds(0.3f, kStep);
    EXPECT_EQ(RunStats::Get().Current().shots, 2);
    EXPECT_EQ(officer.CurrentStateKey(), SceneNpcFState::Follow);
    EXPECT_EQ(RunStats::Get().Current().leaps, 0);
}

TEST_F(SceneNpcTest, AnOfficerOutOfRangeHoldsFire) {
    SetConfig("Npc.FireDis", "0.5");
    // Behind the player, so that it never passes within range on its way.
    SceneNpcComp& officer = PlaceNpc(101, {0, 0, -3});
    Hit(officer);
    // Four seconds is past the moment of about 3 s at which an officer in range has fired, so a
    // count of zero shows that the distance held it back.
    RunSeconds(4.f, kStep);
    EXPECT_FALSE(officer.IsShoot());
    EXPECT_EQ(RunStats::Get().Current().shots, 0);
}

TEST_F(SceneNpcTest, FollowersVanishOneAndAHalfSecondsAfterBoarding) {
    SetConfig("Npc.SwoopDis", "0");
    SceneNpcComp& bystander = PlaceNpc(1, {0, 0, 1});
    SceneNpcComp& officer = PlaceNpc(101, {1, 0, 1});
    Hit(bystander);
    Hit(officer);
    RunSeconds(2.05f, kStep);
    // Boarding is announced by firing the event directly, without DriveCarState. The checks at 1.4
    // s and 1.6 s enclose the delay, and the bystander and officer are both gone by the second.
    events->Fire(player, std::make_shared<PlayerDriveEvent>(PlayerState::Car));
    RunSeconds(1.4f, kStep);
    EXPECT_TRUE(Active(bystander));
    RunSeconds(0.2f, kStep);
    EXPECT_FALSE(Active(bystander));
    EXPECT_FALSE(Active(officer));
}

TEST_F(SceneNpcTest, AFollowerStaysInsideTheRoadBand) {
    SetConfig("Npc.SwoopDis", "0");
    SceneNpcComp& npc = PlaceNpc(1, {0, 0, 1});
    Hit(npc);
    player->AddCurSpeed(-100);
    RunSeconds(2.05f, kStep);
    player->GetTransform().SetPosition({4, 0, 0});
    // The farthest the follower may go to the side: half the road, less half the player's width,
    // less a margin of 1.
    const float bound = player->RoadWidth * 0.5f - player->PlayerWidth * 0.5f - 1.f;
    // The limit is checked on each of 300 steps, 6 s in all, so a brief overshoot would fail as
    // well. Afterwards the follower has to be at the limit itself, and behind the player by its
    // own follow distance.
    for (int step = 0; step < 300; ++step) {
        RunFrames(1, kStep);
        ASSERT_LE(npc.GetTransform().Position().x, bound + 1e-4f);
    }
    EXPECT_NEAR(npc.GetTransform().Position().x, bound, 1e-2f);
    const SceneNpcFollowState& follow = FollowState(npc);
    EXPECT_NEAR(npc.GetTransform().Position().z - player->GetTransform().Position().z,
                -follow.MinDolloDis(), 0.05f);
}

// One NPC is knocked and follows, and the other is left alone at a distance and idles. The count
// is static and takes no list, so it has to find both by itself.
TEST_F(SceneNpcTest, TheStateCountsSeeEveryNpc) {
    SetConfig("Npc.SwoopDis", "0");
    Hit(PlaceNpc(1, {0, 0, 1}));
    PlaceNpc(2, {0, 0, 40});
    RunSeconds(2.05f, kStep);
    const NpcStateCounts counts = SceneNpcComp::CountNpcStates();
    EXPECT_EQ(counts.follow, 1);
    EXPECT_EQ(counts.idle, 1);
    EXPECT_EQ(counts.retired, 0);
}

}  // namespace

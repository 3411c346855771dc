/*
 * Runs the entity component through the life of an entity: request, load, show, update, attach,
 * hide, recycle and reuse. Test logics write each hook call with the entity id into one shared
 * list, while the fired events and the log are checked beside it. A show of an asset that is not
 * pooled ends some frames later, so tests run frames before they look at the entity; a pooled
 * instance is shown within the call. Hides take effect at once, but their events are read after a
 * further frame.
 */
#include "engine/scene/World.h"
#include "framework/ui/ManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Framework::Entity;
using Framework::EntityLogic;

// The component creates the logics from their type alone, so a test has no chance to hand them its
// list; they reach it through this pointer. It is null outside a running fixture, and hooks called
// then are dropped.
std::vector<std::string>* g_hooks = nullptr;

class RecordingEntity : public EntityLogic {
public:
    // Prefixes the hook with the id the logic has at that moment, as in "-1:init". The id is read
    // at the call, which is why a recycled logic reports 0 and not the id it was shown under.
    void Note(const std::string& hook) const {
        if (g_hooks)
            g_hooks->push_back(std::to_string(EntityId()) + ":" + hook);
    }
    void OnInit(const Framework::UserData& u) override {
        EntityLogic::OnInit(u);
        Note("init");
    }
    void OnRecycle() override { Note("recycle"); }
    void OnShow(const Framework::UserData& u) override {
        EntityLogic::OnShow(u);
        Note("show");
    }
    // The note is taken before the base class handles the hide, while the show and attach hooks
    // note after their base call. The shutdown flag becomes part of the text, so a plain hide
    // can't be mistaken for one at shutdown.
    void OnHide(bool shutdown, const Framework::UserData& u) override {
        Note(shutdown ? "hide(shutdown)" : "hide");
        EntityLogic::OnHide(shutdown, u);
    }
    void OnAttached(EntityLogic& child, Engine::Transform& t,
                    const Framework::UserData& u) override {
        EntityLogic::OnAttached(child, t, u);
        Note("attached " + std::to_string(child.EntityId()));
    }
    void OnDetached(EntityLogic& child, const Framework::UserData& u) override {
        EntityLogic::OnDetached(child, u);
        Note("detached " + std::to_string(child.EntityId()));
    }
    void OnAttachTo(EntityLogic& parent, Engine::Transform& t,
                    const Framework::UserData& u) override {
        EntityLogic::OnAttachTo(parent, t, u);
        Note("attach to " + std::to_string(parent.EntityId()));
    }
    void OnDetachFrom(EntityLogic& parent, const Framework::UserData& u) override {
        EntityLogic::OnDetachFrom(parent, u);
        Note("detach from " + std::to_string(parent.EntityId()));
    }
    void OnUpdate(float elapse, float real) override {
        EntityLogic::OnUpdate(elapse, real);
        ++updates;
    }
    // Lets a test tell whether, and how often, frames reach this logic.
    int updates = 0;
};

// Hides itself after a set time, as short-lived effects do.
class ShortLived : public RecordingEntity {
public:
    void OnUpdate(float elapse, float real) override {
        RecordingEntity::OnUpdate(elapse, real);
        age += elapse;
        // The hide is requested from inside the entity's own update, so the component has to take
        // the entity out while that call is still on the stack.
        if (age >= 0.1f)
            Framework::Services::Find<Framework::EntityComponent>()->HideEntity(*this);
    }
    float age = 0;
};

constexpr const char* kPlayer = "Assets/GameMain/Entities/PlayerRoot.template";
constexpr const char* kEffect = "Assets/GameMain/Entities/Effect.template";

class EntityComponentTest : public Test::ManagerFixture {
protected:
    EntityComponentTest() {
        g_hooks = &hooks;
        // The nested names matter: the attach test looks up "Body/hudTop" below the root of this
        // template.
        WriteAsset(kPlayer, R"({"objects": [{"name": "PlayerRoot", "children": [{"name": "Body",
            "children": [{"name": "hudTop"}]}]}]})");
        WriteAsset(kEffect, R"({"objects": [{"name": "Effect"}]})");
        EXPECT_TRUE(entities->AddEntityGroup("Default"));
        EXPECT_TRUE(entities->AddEntityGroup("Effect", 60.f, 4, 60.f, 1));
    }
    // The hooks list is a member of this class and is gone before the base fixture is torn down.
    // Clearing the pointer first keeps logics that are hidden or destroyed during that teardown
    // from writing into a dead list.
    ~EntityComponentTest() override { g_hooks = nullptr; }

    // Shows and lets the load arrive.
    Entity& Show(int id, const char* asset, const char* group = "Default") {
        entities->ShowEntity<RecordingEntity>(id, asset, group);
        RunFrames(3);
        Entity* e = entities->GetEntity(id);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and so only
        // compiles in a function returning void.
        EXPECT_NE(e, nullptr);
        return *e;
    }

    std::vector<std::string> hooks;
};

TEST_F(EntityComponentTest, ShowsAnEntityWithItsLogicAndReportsItWithTheUserData) {
    entities->ShowEntity<RecordingEntity>(-1, kPlayer, "Default", 90,
                                          Framework::UserData(std::string("data")));
    // Straight after the call the id counts as loading but not as present; it changes sides when
    // the load arrives in a later frame.
    EXPECT_TRUE(entities->IsLoadingEntity(-1));
    EXPECT_FALSE(entities->HasEntity(-1));
    // The same id again while it loads is refused.
    entities->ShowEntity<RecordingEntity>(-1, kPlayer, "Default");
    RunFrames(3);

    ASSERT_TRUE(entities->HasEntity(-1));
    const Entity& e = *entities->GetEntity(-1);
    EXPECT_EQ(e.EntityAssetName(), kPlayer);
    EXPECT_EQ(e.GetEntityGroup(), entities->GetEntityGroup("Default"));
    // An entity that is not attached to another sits below the object of its group.
    EXPECT_EQ(e.Handle()->GetTransform().Parent(),
              &entities->GetEntityGroup("Default")->GroupObject()->GetTransform());
    ASSERT_NE(dynamic_cast<RecordingEntity*>(e.Logic()), nullptr);
    EXPECT_EQ(e.Logic()->EntityId(), -1);
    EXPECT_GT(dynamic_cast<RecordingEntity*>(e.Logic())->updates, 0);
    // One init and one show: the refused second request has left no trace in the hooks.
    EXPECT_EQ(hooks, (std::vector<std::string>{"-1:init", "-1:show"}));

    const auto shown = Fired<Framework::ShowEntitySuccessEventArgs>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->entityId, -1);
    EXPECT_EQ(shown[0]->logic.Get(), e.Logic());
    EXPECT_EQ(std::any_cast<std::string>(shown[0]->userData), "data");
    const auto failed = Fired<Framework::ShowEntityFailureEventArgs>();
    // This single failure belongs to the repeated request; the first request still succeeded.
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_NE(failed[0]->errorMessage.find("already being loaded"), std::string::npos);

    // A shown id is refused as well.
    entities->ShowEntity<RecordingEntity>(-1, kPlayer, "Default");
    RunFrames(1);
    // The failure from the loading phase is still in the recorded events, so the newest one is
    // taken from the back.
    EXPECT_NE(
        Fired<Framework::ShowEntityFailureEventArgs>().back()->errorMessage.find("already exist"),
        std::string::npos);
}

// An entity whose object goes behind the manager's back (its scene went) is
// forgotten with a warning; the others stay shown and updated.
TEST_F(EntityComponentTest, AnEntityWhoseObjectWentIsForgottenAndTheOthersStay) {
    Entity& kept = Show(1, kEffect);
    Entity& gone = Show(2, kEffect);
    const auto* keptLogic = dynamic_cast<RecordingEntity*>(kept.Logic());
    ASSERT_NE(keptLogic, nullptr);
    // Destroys the object through the world and not through HideEntity, so the component has to
    // find out by itself.
    world().Destroy(*gone.Handle());
    RunFrames(2);
    EXPECT_FALSE(entities->HasEntity(2));
    EXPECT_TRUE(entities->HasEntity(1));
    EXPECT_EQ(entities->GetEntityGroup("Default")->EntityCount(), 1);
    // Two frames have run, yet the warning was logged once: the entity is dropped when it is
    // noticed and not reported again.
    EXPECT_EQ(log.Count("was destroyed while shown"), 1u);
    const int updates = keptLogic->updates;
    RunFrames(1);
    // Exactly one more: losing a neighbour neither skips the remaining entity nor updates it twice
    // in a frame.
    EXPECT_EQ(keptLogic->updates, updates + 1);
}

TEST_F(EntityComponentTest, FailedShowsFireTheFailureEventWithTheUserData) {
    WriteAsset("Assets/GameMain/Entities/Broken.template", "not json");
    // Each row breaks one thing: the file, its content, the group or the logic type. The why text
    // only has to occur somewhere in the error message.
    const struct {
        std::string asset, group, why;
        bool noLogic;
    } cases[] = {
        {"Assets/GameMain/Entities/Missing.template", "Default", "Missing.template", false},
        {"Assets/GameMain/Entities/Broken.template", "Default", "not valid JSON", false},
        {kPlayer, "Nowhere", "Entity group 'Nowhere' is not exist.", false},
        {kPlayer, "Default", "logic type is invalid", true},
    };
    int id = -10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset + " / " + c.why);
        // Without this the events of earlier rows would still be there and the check for exactly
        // one failure would not hold.
        fired.clear();
        const Framework::EntityLogicType type =
            c.noLogic ? Framework::EntityLogicType{}
                      : Framework::EntityLogicType::Of<RecordingEntity>();
        // Every row gets an id of its own (-11, -12, -13, -14), so nothing left over from one row
        // can decide the next. The id also travels as user data, which shows that the event
        // carries the data of its own request.
        --id;
        entities->ShowEntity(id, type, c.asset, c.group, 0, Framework::UserData(id));
        RunFrames(3);
        EXPECT_FALSE(entities->HasEntity(id));
        EXPECT_FALSE(entities->IsLoadingEntity(id));
        const auto failed = Fired<Framework::ShowEntityFailureEventArgs>();
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0]->entityId, id);
        EXPECT_EQ(std::any_cast<int>(failed[0]->userData), id);
        EXPECT_NE(failed[0]->errorMessage.find(c.why), std::string::npos)
            << failed[0]->errorMessage;
    }
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Show entity failure"));
    EXPECT_EQ(entities->EntityCount(), 0);
}

TEST_F(EntityComponentTest, HiddenEntitiesAreRecycledAndTheirInstancesReused) {
    Entity& first = Show(-1, kEffect, "Effect");
    // Kept to prove later that the same object comes back from the pool.
    Engine::GameObject* instance = first.Handle();
    entities->HideEntity(-1, Framework::UserData(3));
    EXPECT_FALSE(entities->HasEntity(-1));
    // The object is switched off within the hide call, before any frame runs; the event and the
    // recycling are checked after one.
    EXPECT_FALSE(instance->ActiveSelf());
    RunFrames(1);
    const auto hidden = Fired<Framework::HideEntityCompleteEventArgs>();
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0]->entityId, -1);
    EXPECT_EQ(std::any_cast<int>(hidden[0]->userData), 3);
    // The logic has already lost its id when it is recycled, hence 0 and not -1.
    EXPECT_EQ(hooks.back(), "0:recycle");
    EXPECT_EQ(entities->GetEntityGroup("Effect")->InstancePool().Count(kEffect), 1u);

    // The same logic type keeps its logic: shown at once, no second init.
    hooks.clear();
    entities->ShowEntity<RecordingEntity>(-2, kEffect, "Effect");
    // No frame has run since the request: an instance from the pool needs no load, so the entity
    // is there when the call returns.
    ASSERT_TRUE(entities->HasEntity(-2));
    EXPECT_EQ(entities->GetEntity(-2)->Handle(), instance);
    EXPECT_EQ(hooks, (std::vector<std::string>{"-2:show"}));

    // Another logic type replaces it and is initialised.
    entities->HideEntity(-2);
    RunFrames(1);
    hooks.clear();
    entities->ShowEntity<ShortLived>(-3, kEffect, "Effect");
    ASSERT_TRUE(entities->HasEntity(-3));
    EXPECT_NE(dynamic_cast<ShortLived*>(entities->GetEntity(-3)->Logic()), nullptr);
    EXPECT_EQ(hooks, (std::vector<std::string>{"-3:init", "-3:show"}));

    // An entity may hide itself from its own update.
    RunFrames(10);
    // Relies on ten frames adding up to at least the 0.1 seconds after which ShortLived hides
    // itself.
    EXPECT_FALSE(entities->HasEntity(-3));
    EXPECT_EQ(Fired<Framework::HideEntityCompleteEventArgs>().back()->entityId, -3);
}

TEST_F(EntityComponentTest, AttachedEntitiesFollowTheirParentAndHideWithIt) {
    Entity& player = Show(-1, kPlayer);
    Entity& effect = Show(-2, kEffect, "Effect");
    Entity& other = Show(-3, kEffect, "Effect");
    hooks.clear();

    // The path is resolved below the parent's own transform, so the effect ends up under hudTop
    // and not under the player's root. The child hears of the attachment before the parent does.
    entities->AttachEntity(-2, -1, std::string_view("Body/hudTop"), Framework::UserData(1));
    EXPECT_EQ(hooks, (std::vector<std::string>{"-2:attach to -1", "-1:attached -2"}));
    EXPECT_EQ(effect.Handle()->GetTransform().Parent(),
              player.Handle()->GetTransform().Find("Body/hudTop"));
    EXPECT_EQ(entities->GetParentEntity(-2), &player);
    EXPECT_EQ(entities->GetChildEntities(-1), (std::vector<Entity*>{&effect}));

    entities->AttachEntity(-3, -2);  // a chain: -3 under -2 under -1
    // Without a path the child goes directly below the parent's root transform.
    EXPECT_EQ(other.Handle()->GetTransform().Parent(), &effect.Handle()->GetTransform());

    // Loops are refused.
    hooks.clear();
    // -1 is already above -3 by way of -2, so this would close a ring; the next call is the
    // shortest ring, an entity below itself. Neither may call a hook or change a parent.
    entities->AttachEntity(-1, -3);
    entities->AttachEntity(-1, -1);
    EXPECT_TRUE(hooks.empty());
    EXPECT_EQ(entities->GetParentEntity(-1), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "below its own child entity"));

    entities->DetachEntity(-3);
    EXPECT_EQ(hooks, (std::vector<std::string>{"-3:detach from -2", "-2:detached -3"}));
    // A detached entity returns to the object of its own group, and stays shown.
    EXPECT_EQ(other.Handle()->GetTransform().Parent(),
              &entities->GetEntityGroup("Effect")->GroupObject()->GetTransform());
    // Makes the chain of three whole again for the hide below.
    entities->AttachEntity(-3, -2);

    // Hiding the player hides the chain below it, deepest first.
    hooks.clear();
    fired.clear();
    entities->HideEntity(-1);
    // One call has hidden all three before a frame runs; the frame after it is there for the
    // events, whose order is then compared.
    EXPECT_EQ(entities->EntityCount(), 0);
    RunFrames(1);
    std::vector<int> hiddenOrder;
    for (const auto* e : Fired<Framework::HideEntityCompleteEventArgs>())
        hiddenOrder.push_back(e->entityId);
    EXPECT_EQ(hiddenOrder, (std::vector<int>{-3, -2, -1}));
}

TEST_F(EntityComponentTest, HidingWhileLoadingAndHidingEverything) {
    entities->ShowEntity<RecordingEntity>(-1, kPlayer, "Default");
    entities->ShowEntity<RecordingEntity>(-2, kEffect, "Effect");
    // Hiding an id that is still loading cancels the request, so only -2 is left in the loading
    // list.
    entities->HideEntity(-1);
    EXPECT_EQ(entities->GetAllLoadingEntityIds(), (std::vector<int>{-2}));
    // Shown again under the same id before the first load arrived: only the
    // second request counts.
    entities->ShowEntity<ShortLived>(-1, kEffect, "Effect", 0, Framework::UserData(2));
    RunFrames(3);
    ASSERT_TRUE(entities->HasEntity(-1));
    // The two requests for -1 named different assets, so the asset name shows which of them won.
    EXPECT_EQ(entities->GetEntity(-1)->EntityAssetName(), kEffect);
    // One success for -2 and one for the second request of -1; the cancelled one reports no
    // success.
    EXPECT_EQ(Fired<Framework::ShowEntitySuccessEventArgs>().size(), 2u);

    entities->ShowEntity<RecordingEntity>(-5, kPlayer, "Default");
    // Loading and shown entities are hidden by separate calls. Without this one, -5 would still
    // arrive during the frames below.
    entities->HideAllLoadingEntities();
    entities->HideAllLoadedEntities(Framework::UserData(9));
    RunFrames(3);
    EXPECT_EQ(entities->EntityCount(), 0);
    EXPECT_FALSE(entities->HasEntity(-5));
    // The any_cast throws if the event holds no int. The hide of -1 during its load passed no
    // data, so an event from that call would fail here.
    for (const auto* e : Fired<Framework::HideEntityCompleteEventArgs>())
        EXPECT_EQ(std::any_cast<int>(e->userData), 9);

    entities->HideEntity(-77);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Can not find entity '-77'."));
}

TEST_F(EntityComponentTest, PoolsDropInstancesOverCapacityOrPastTheirExpiry) {
    Framework::EntityGroup& group = *entities->GetEntityGroup("Effect");
    // Room for one idle instance, which may stay for half a second, with a check every tenth of a
    // second.
    group.SetInstanceCapacity(1);
    group.SetInstanceExpireTime(0.5f);
    group.SetInstanceAutoReleaseInterval(0.1f);
    // These references can be asked whether their object is gone; a plain pointer would dangle
    // once the pool destroys it.
    const Engine::Ref<Engine::GameObject> a(Show(-1, kEffect, "Effect").Handle());
    const Engine::Ref<Engine::GameObject> b(Show(-2, kEffect, "Effect").Handle());
    entities->HideEntity(-1);
    entities->HideEntity(-2);
    RunFrames(2);
    EXPECT_EQ(group.InstancePool().Count(), 1u);
    EXPECT_TRUE(a.IsNone());  // the older one made room
    EXPECT_FALSE(b.IsNone());
    // One second is well past the 0.5 seconds of expiry plus the 0.1 seconds between two checks.
    RunSeconds(1.f);
    EXPECT_EQ(group.InstancePool().Count(), 0u);
    EXPECT_TRUE(b.IsNone());
}

}  // namespace

#include "support/TestWorld.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/PointerEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Engine::GameObject;

class Marker : public Engine::Behaviour {
public:
    std::string label;
};
class DerivedMarker final : public Marker {};

// Types met by no other test, so that the first finds below are the first
// time anyone asks about them.
class LateMarker final : public Marker {};
template <int N>
class NumberedMarker final : public Marker {};

// A behaviour that is also an interface, so finds by the interface cross-cast.
class Pressable final : public Engine::Behaviour, public Engine::PointerHandler {};

Marker& AddMarker(GameObject& o, std::string label) {
    auto& m = o.AddComponent<Marker>();
    m.label = std::move(label);
    return m;
}

std::vector<std::string> LabelsFound(const Engine::SceneManager& scenes, bool includeInactive) {
    std::vector<std::string> labels;
    for (const Marker* m : scenes.FindObjectsOfType<Marker>(includeInactive))
        labels.push_back(m->label);
    return labels;
}

class FindByTypeTest : public ::Test::WorldFixture {};

// Finds answer in walk order (scenes, then hierarchy depth-first, then
// component order) however the components were added.
TEST_F(FindByTypeTest, FindsInHierarchyOrderWhateverTheAddingOrder) {
    Engine::Scene& second = world().Scenes().CreateScene("Second");
    GameObject& rootA = GameObject::Create("A");
    GameObject& rootB = GameObject::Create("B");
    GameObject& childA2 = GameObject::Create("A2", &rootA.GetTransform());
    GameObject& childA1 = GameObject::Create("A1", &rootA.GetTransform());
    GameObject& inSecond = GameObject::CreateInScene("S", second);
    AddMarker(inSecond, "S");
    AddMarker(childA1, "A1");
    AddMarker(rootB, "B");
    rootB.AddComponent<DerivedMarker>().label = "B-derived";
    AddMarker(childA2, "A2");
    AddMarker(rootA, "A");
    childA1.GetTransform().SetSiblingIndex(0);

    EXPECT_EQ(LabelsFound(world().Scenes(), false),
              (std::vector<std::string>{"A", "A1", "A2", "B", "B-derived", "S"}));
    EXPECT_EQ(world().Scenes().FindObjectOfType<Marker>()->label, "A");
    EXPECT_EQ(world().Scenes().FindObjectOfType<DerivedMarker>()->label, "B-derived");

    childA1.SetActive(false);
    EXPECT_EQ(LabelsFound(world().Scenes(), false),
              (std::vector<std::string>{"A", "A2", "B", "B-derived", "S"}));
    EXPECT_EQ(LabelsFound(world().Scenes(), true),
              (std::vector<std::string>{"A", "A1", "A2", "B", "B-derived", "S"}));
}

// A crowd under one parent, more than a handful of siblings, marked in an
// order unlike their places and moved about after: the finds still answer
// by place, and the crowd's inactive members only with the inactive.
TEST_F(FindByTypeTest, ACrowdUnderOneParentIsFoundInItsChildOrder) {
    constexpr int kCrowd = 40;
    GameObject& parent = GameObject::Create("Crowd");
    std::vector<GameObject*> members;
    members.reserve(kCrowd);
    for (int i = 0; i < kCrowd; ++i)
        members.push_back(&GameObject::Create("M", &parent.GetTransform()));
    for (int i = kCrowd; i-- > 0;)
        AddMarker(*members[static_cast<std::size_t>(i)], std::to_string(i));
    members[30]->GetTransform().SetSiblingIndex(0);
    members[7]->SetActive(false);
    GameObject& grandchild = GameObject::Create("G", &members[5]->GetTransform());
    AddMarker(grandchild, "5/G");

    std::vector<std::string> expected{"30"};
    for (int i = 0; i < kCrowd; ++i) {
        if (i != 30)
            expected.push_back(std::to_string(i));
        if (i == 5)
            expected.emplace_back("5/G");
    }
    EXPECT_EQ(LabelsFound(world().Scenes(), true), expected);
    std::erase(expected, "7");
    EXPECT_EQ(LabelsFound(world().Scenes(), false), expected);
}

// Destroyed components and objects leave the finds at once and the index
// when they go at the end of the frame; the others stay findable.
TEST_F(FindByTypeTest, DestroyedComponentsAndObjectsLeaveTheFinds) {
    GameObject& parent = GameObject::Create("P");
    GameObject& child = GameObject::Create("C", &parent.GetTransform());
    GameObject& other = GameObject::Create("O");
    Marker& onParent = AddMarker(parent, "P");
    AddMarker(child, "C");
    Marker& spare = AddMarker(other, "O1");
    AddMarker(other, "O2");

    world().Destroy(spare);
    world().Destroy(parent);
    EXPECT_EQ(LabelsFound(world().Scenes(), true), (std::vector<std::string>{"O2"}));
    const std::size_t before = world().AttachedComponents().Count();
    RunFrames(1);
    // The parent and child with their transforms and markers, and one marker.
    EXPECT_EQ(world().AttachedComponents().Count(), before - 5);
    EXPECT_EQ(LabelsFound(world().Scenes(), true), (std::vector<std::string>{"O2"}));
    (void)onParent;

    GameObject& later = GameObject::Create("L");
    AddMarker(later, "L");
    EXPECT_EQ(LabelsFound(world().Scenes(), false), (std::vector<std::string>{"O2", "L"}));
    world().Scenes().UnloadAll();
    EXPECT_EQ(world().AttachedComponents().Count(), 0u);
    EXPECT_EQ(world().Scenes().FindObjectOfType<Marker>(true), nullptr);
}

TEST_F(FindByTypeTest, ComponentCastAnswersLikeDynamicCast) {
    GameObject& o = GameObject::Create("O");
    Engine::Component* marker = &AddMarker(o, "M");
    Engine::Component* derived = &o.AddComponent<DerivedMarker>();
    Engine::Component* pressable = &o.AddComponent<Pressable>();
    // Asked twice: once worked out, once from what was kept.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Engine::ComponentCast<Marker>(marker), dynamic_cast<Marker*>(marker));
        EXPECT_EQ(Engine::ComponentCast<DerivedMarker>(marker), nullptr);
        EXPECT_EQ(Engine::ComponentCast<Marker>(derived), dynamic_cast<Marker*>(derived));
        EXPECT_EQ(Engine::ComponentCast<Engine::PointerHandler>(pressable),
                  dynamic_cast<Engine::PointerHandler*>(pressable));
        EXPECT_NE(Engine::ComponentCast<Engine::PointerHandler>(pressable), nullptr);
        EXPECT_EQ(Engine::ComponentCast<Engine::PointerHandler>(marker), nullptr);
    }
    EXPECT_EQ(o.GetComponent<Engine::PointerHandler>(),
              dynamic_cast<Engine::PointerHandler*>(pressable));
}

// The kept list of matching groups takes in types that turn up after a find,
// including one whose group was emptied before any find could ask about it.
TEST_F(FindByTypeTest, FindsTypesThatTurnUpAfterAnEarlierFind) {
    GameObject& a = GameObject::Create("A");
    GameObject& b = GameObject::Create("B");
    AddMarker(a, "A");
    EXPECT_EQ(LabelsFound(world().Scenes(), false), (std::vector<std::string>{"A"}));

    world().Destroy(b.AddComponent<LateMarker>());
    RunFrames(1);
    EXPECT_EQ(LabelsFound(world().Scenes(), false), (std::vector<std::string>{"A"}));
    b.AddComponent<LateMarker>().label = "Late";
    EXPECT_EQ(LabelsFound(world().Scenes(), false), (std::vector<std::string>{"A", "Late"}));
    EXPECT_EQ(world().Scenes().FindObjectOfType<LateMarker>()->label, "Late");

    b.AddComponent<DerivedMarker>().label = "Derived";
    EXPECT_EQ(LabelsFound(world().Scenes(), false),
              (std::vector<std::string>{"A", "Late", "Derived"}));
}

// Many dynamic types asked about one target: the kept answers stay right as
// their table grows.
TEST_F(FindByTypeTest, ManyTypesKeepTheirAnswers) {
    GameObject& o = GameObject::Create("O");
    std::vector<Engine::Component*> numbered;
    [&]<int... N>(std::integer_sequence<int, N...>) {
        (numbered.push_back(&o.AddComponent<NumberedMarker<N>>()), ...);
    }
    (std::make_integer_sequence<int, 40>{});
    for (int round = 0; round < 2; ++round) {
        for (Engine::Component* c : numbered) {
            EXPECT_NE(Engine::ComponentCast<Marker>(c), nullptr);
            EXPECT_EQ(Engine::ComponentCast<DerivedMarker>(c), nullptr);
            EXPECT_EQ(Engine::ComponentCast<NumberedMarker<7>>(c) != nullptr, c == numbered[7]);
        }
    }
    EXPECT_EQ(world().Scenes().FindObjectsOfType<Marker>().size(), numbered.size());
    EXPECT_EQ(world().Scenes().FindObjectsOfType<NumberedMarker<39>>().size(), 1u);
}

}  // namespace

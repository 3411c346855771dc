#include "support/GameWorld.h"
#include "support/TestWorld.h"

#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/core/Math.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/entity/Entity.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DREntity.h"
#include "zidi/entities/DropMoneyEntity.h"
#include "zidi/entities/EntityExtension.h"
#include "zidi/entities/PlayerRootEntity.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace ZIDI;
using Engine::Vec3;

constexpr float kStep = 0.02f;  // one physics step a frame
constexpr int kDropMoney = 5001;
const Vec3 kEnd{-2, 5, 3};
const Vec3 kControl{-3, 2, -3};

Vec3 Curve(float t) {
    const float u = 1 - t;
    return Vec3{0, 0, 0} * (u * u) + kControl * (2 * u * t) + kEnd * (t * t);
}

// The curve parameter of the point of the flight curve (from the origin)
// nearest to `p`, and how far `p` is from it.
struct CurveHit {
    float t = 0;
    float distance = std::numeric_limits<float>::max();
};
CurveHit NearestOnCurve(Vec3 p) {
    CurveHit best;
    constexpr int kSamples = 4000;
    for (int i = 0; i <= kSamples; ++i) {
        const float t = static_cast<float>(i) / kSamples;
        const float d = Engine::Distance(Curve(t), p);
        if (d < best.distance)
            best = {t, d};
    }
    return best;
}

DropMoneyEntity* FindMoney(const Framework::EntityComponent& entities, int entityId) {
    return dynamic_cast<DropMoneyEntity*>(EntityExtension::GetGameEntity(entities, entityId));
}

// The shipped game on a stored record past the first level, so that the
// level comes in without its opening and the player stands still.
class DropMoneyInGameTest : public ::Test::GameWorldFixture {
protected:
    DropMoneyInGameTest() {
        ::Test::WriteFile(SettingsPath(), R"({"Setting.UserData": )"
                                          R"("{\"LogicLevelId\":1,\"UILevelId\":2,)"
                                          R"(\"SceneTheme\":1,\"GameCount\":1}"})");
        Boot();
    }

    PlayerRootEntity* WaitForPlayer() {
        const bool in = RunUntil(
            [] {
                const GameBase* mode = Game::Instance().CurrentGame();
                return Game::Instance().State == GameState::Loaded && mode != nullptr &&
                       mode->PlayerRoot() != nullptr;
            },
            20.f);
        return in ? Game::Instance().CurrentGame()->PlayerRoot() : nullptr;
    }
};

TEST_F(DropMoneyInGameTest, FliesOutOnTheCurveThenHomesIntoTheBagAndFillsIt) {
    PlayerRootEntity* player = WaitForPlayer();
    ASSERT_NE(player, nullptr);
    const Engine::Transform* bagObject = player->GetTransform().FindDescendant("Bag");
    ASSERT_NE(bagObject, nullptr);
    const auto* bag = bagObject->GetGameObject().GetComponent<Engine::SkinnedMeshRenderer>();
    ASSERT_NE(bag, nullptr);
    const float fullnessBefore = bag->GetBlendShapeWeight(1);
    Framework::EntityComponent& entities = *GameEntry::Entity();

    auto data = std::make_shared<DropMoneyData>(kDropMoney);
    data->SetPosition({0, 0, 0});
    EntityExtension::ShowDropMoney(entities, data);
    DropMoneyEntity* money = nullptr;
    for (int frame = 0; frame < 30 && money == nullptr; ++frame) {
        RunFrames(1, kStep);
        money = FindMoney(entities, data->Id());
    }
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->GetGameObject().Name(), "[Entity " + std::to_string(data->Id()) + "]");

    // Flying: every frame on the curve and further along it, until the cut.
    float lastT = 0;
    int flightFrames = 0;
    while (!money->IsFollow() && flightFrames < 100) {
        RunFrames(1, kStep);
        ++flightFrames;
        const CurveHit hit = NearestOnCurve(money->GetTransform().Position());
        EXPECT_LT(hit.distance, 0.02f) << "frame " << flightFrames;
        if (!money->IsFollow() && flightFrames > 2) {
            EXPECT_GT(hit.t, lastT) << "frame " << flightFrames;
        }
        lastT = hit.t;
    }
    ASSERT_TRUE(money->IsFollow());
    // Cut 0.3 s after the frame it set off, a fifth of the flight's time and
    // well short of the end point.
    EXPECT_NEAR(flightFrames * kStep, 0.3f + kStep, 2 * kStep + 1e-4f);
    EXPECT_GT(lastT, 0.05f);
    EXPECT_LT(lastT, 0.6f);

    // Homing: ever closer to the bag, until it is hidden 0.5 s later.
    const auto bagDistance = [&] {
        return Engine::Distance(player->GetTransform().Position() + DropMoneyEntity::kBagOffset,
                                money->GetTransform().Position());
    };
    const float startDistance = bagDistance();
    float lastDistance = startDistance;
    int homingFrames = 0;
    while (FindMoney(entities, data->Id()) != nullptr && homingFrames < 100) {
        RunFrames(1, kStep);
        ++homingFrames;
        if (FindMoney(entities, data->Id()) != nullptr) {
            const float distance = bagDistance();
            EXPECT_LT(distance, lastDistance) << "frame " << homingFrames;
            lastDistance = distance;
        }
    }
    EXPECT_NEAR(homingFrames * kStep, 0.5f, 2 * kStep + 1e-4f);
    // A tenth of the way each step: after 25 steps under a tenth is left.
    EXPECT_LT(lastDistance, 0.1f * startDistance);
    EXPECT_EQ(FindMoney(entities, data->Id()), nullptr);

    // The bag pulse ends with the bag fuller by a tenth.
    RunFrames(30, kStep);
    EXPECT_FLOAT_EQ(bag->GetBlendShapeWeight(1), std::min(100.f, fullnessBefore + 10));
    EXPECT_FLOAT_EQ(bag->GetBlendShapeWeight(0), 0.f);
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
}

// The item alone: its table row and template behind an entity manager, with
// no game running and so no player.
class DropMoneyAloneTest : public ::Test::WorldFixture {
protected:
    DropMoneyAloneTest() {
        auto& services = Engine::GameObject::Create("Services");
        services.AddComponent<Framework::EventComponent>();
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(ZIDI_TEST_CONTENT_DIR);
        auto& tables = services.AddComponent<Framework::DataTableComponent>();
        EXPECT_TRUE(
            tables.CreateDataTable<DREntity>()->AddDataRow("\t5001\tDropped money\tDropMoney", {}));
        entities = &services.AddComponent<Framework::EntityComponent>();
        entities->AddEntityGroup("Item", 60, 16, 60, 0);
        GameEntry::InitBuiltinComponents();
    }

    std::shared_ptr<DropMoneyData> Show(Vec3 at) {
        auto data = std::make_shared<DropMoneyData>(kDropMoney);
        data->SetPosition(at);
        EntityExtension::ShowDropMoney(*entities, data);
        return data;
    }
    DropMoneyEntity* RunUntilShown(int entityId) {
        for (int frame = 0; frame < 30; ++frame) {
            RunFrames(1, kStep);
            if (DropMoneyEntity* money = FindMoney(*entities, entityId))
                return money;
        }
        return nullptr;
    }

    Framework::EntityComponent* entities = nullptr;
};

TEST_F(DropMoneyAloneTest, WithoutAPlayerItLogsAndStillHides) {
    const auto data = Show({4, 0, 7});
    DropMoneyEntity* money = RunUntilShown(data->Id());
    ASSERT_NE(money, nullptr);
    RunSeconds(0.4f, kStep);
    ASSERT_TRUE(money->IsFollow());
    const Vec3 stopped = money->GetTransform().Position();
    RunSeconds(0.2f, kStep);
    // Nothing to home to: it spins where the flight stopped.
    EXPECT_EQ(money->GetTransform().Position(), stopped);
    RunSeconds(0.4f, kStep);
    EXPECT_EQ(FindMoney(*entities, data->Id()), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "found no player"));
    EXPECT_FALSE(log.Contains(Engine::LogLevel::Error, ""));
}

TEST_F(DropMoneyAloneTest, APooledItemShownAgainIgnoresTheStepsOfItsEarlierShow) {
    const auto first = Show({0, 0, 0});
    DropMoneyEntity* money = RunUntilShown(first->Id());
    ASSERT_NE(money, nullptr);
    RunSeconds(0.4f, kStep);
    ASSERT_TRUE(money->IsFollow());
    // Hidden while homing, as a level's shutdown does, and reused at once.
    entities->HideEntity(*money);
    RunFrames(2, kStep);
    const auto second = Show({10, 0, 0});
    DropMoneyEntity* again = RunUntilShown(second->Id());
    ASSERT_EQ(again, money);
    EXPECT_FALSE(again->IsFollow());

    // The earlier show's hide comes due while the new one homes; the new one
    // stays until its own.
    RunSeconds(0.6f, kStep);
    EXPECT_NE(FindMoney(*entities, second->Id()), nullptr);
    EXPECT_TRUE(again->IsFollow());
    RunSeconds(0.4f, kStep);
    EXPECT_EQ(FindMoney(*entities, second->Id()), nullptr);
}

}  // namespace

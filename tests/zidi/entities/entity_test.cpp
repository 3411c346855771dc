/*
 * Shows entities through EntityExtension and follows effects from request to hiding. The fixture
 * writes two small templates and matching table rows, so that a type id leads to a row, the row to
 * a template, and the template to a game object. The data object receives its serial id when it is
 * made, and tests use that id to find the entity after running the frames in which it is loaded
 * and shown. Effects are tried with no owner, with a shown owner and with one that does not exist.
 */
#include "framework/entity/Entity.h"

#include "support/TestWorld.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "framework/data_table/DataTableComponent.h"
#include "framework/entity/EntityComponent.h"
#include "framework/event/EventComponent.h"
#include "framework/resource/ResourceComponent.h"
#include "zidi/core/GameEntry.h"
#include "zidi/data/DREntity.h"
#include "zidi/entities/Entity.h"
#include "zidi/entities/EntityExtension.h"

#include <gtest/gtest.h>

namespace {

using namespace ZIDI;

// An entity manager with groups "Default" and "Effect", an entity table with
// one effect row, and that effect's template in a content folder.
class EntityTest : public ::Test::WorldFixture {
protected:
    // The templates are written first, since the table rows refer to them by file name without the
    // extension.
    EntityTest() {
        ::Test::WriteFile(dir.Path() / "Assets/GameMain/Entities/FX_Test.template",
                          R"({"objects": [{"name": "FX_Test"}]})");
        ::Test::WriteFile(dir.Path() / "Assets/GameMain/Entities/Owner.template",
                          R"({"objects": [{"name": "Owner", "children": [{"name": "hudTop"}]}]})");
        auto& services = Engine::GameObject::Create("Services");
        services.AddComponent<Framework::EventComponent>();
        services.AddComponent<Framework::ResourceComponent>().SetContentRoot(dir.Path().string());
        auto& tables = services.AddComponent<Framework::DataTableComponent>();
        auto* entityTable = tables.CreateDataTable<DREntity>();
        // The columns are the type id, a description and the asset name; FX_Test here leads to
        // FX_Test.template above.
        EXPECT_TRUE(entityTable->AddDataRow("\t4005\tBullet hit\tFX_Test", {}));
        EXPECT_TRUE(entityTable->AddDataRow("\t1\tOwner\tOwner", {}));
        entities = &services.AddComponent<Framework::EntityComponent>();
        entities->AddEntityGroup("Default", 60, 16, 60, 0);
        entities->AddEntityGroup("Effect", 60, 16, 60, 0);
        // Run last, when all four components are in place.
        GameEntry::InitBuiltinComponents();
    }

    // Null both when no entity has this id and when the one that has it is not an Effect.
    Effect* EffectOf(int id) {
        return dynamic_cast<Effect*>(EntityExtension::GetGameEntity(*entities, id));
    }

    ::Test::TempDir dir;
    Framework::EntityComponent* entities = nullptr;
};

// A plain entity logic for owners.
class OwnerEntity final : public Entity {};

// The counter lives outside the fixture and may have moved already, so the ids are compared with
// the first one drawn and not with fixed numbers.
TEST_F(EntityTest, SerialIdsCountDownWithoutRepeating) {
    const int first = EntityExtension::GenerateSerialId();
    EXPECT_LT(first, 0);
    EXPECT_EQ(EntityExtension::GenerateSerialId(), first - 1);
    // Making the data draws an id itself, the third in the row: if first is -1, this one is -3.
    EXPECT_EQ(EffectData(4005).Id(), first - 2);
}

TEST_F(EntityTest, AnEffectWithoutOwnerStandsAtItsPositionAndHidesAfterItsKeepTime) {
    auto data = std::make_shared<EffectData>(4005);
    data->SetPosition({1, 2, 3});
    EXPECT_FLOAT_EQ(data->KeepTime(), 3.f);
    EntityExtension::ShowEffect(*entities, data);
    // Showing is not immediate; the entity is looked up after these frames.
    RunFrames(2);
    Effect* effect = EffectOf(data->Id());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetGameObject().Name(), "[Entity " + std::to_string(data->Id()) + "]");
    EXPECT_EQ(effect->GetTransform().LocalPosition(), Engine::Vec3(1, 2, 3));
    EXPECT_EQ(entities->GetParentEntity(data->Id()), nullptr);

    // The two runs bracket the keep time of 3 seconds: still there after 2.9, gone after 3.1. The
    // step of 0.1 keeps both checks on their own side of the limit.
    RunSeconds(2.9f, 0.1f);
    EXPECT_TRUE(entities->HasEntity(data->Id()));
    RunSeconds(0.2f, 0.1f);
    EXPECT_FALSE(entities->HasEntity(data->Id()));
}

TEST_F(EntityTest, AnEffectFollowsAShownOwnerAtItsOffsetAndIgnoresAGoneOne) {
    // The owner must be on show before the effect asks for it, so it gets its own frames and an
    // assertion first.
    auto owner = std::make_shared<DefaultEntityData>(1);
    EntityExtension::ShowEntity<OwnerEntity>(*entities, "Default", 90, owner);
    RunFrames(2);
    ASSERT_TRUE(entities->HasEntity(owner->Id()));

    auto attached = std::make_shared<EffectData>(4005);
    attached->OwnerEntityId = owner->Id();
    // Read as an offset from the owner: the attached effect's local position must come out as
    // exactly this.
    attached->LocalPosition = {0, 2, 0};
    auto orphan = std::make_shared<EffectData>(4005);
    orphan->OwnerEntityId = -100000;  // never shown
    EntityExtension::ShowEffect(*entities, attached);
    EntityExtension::ShowEffect(*entities, orphan);
    RunFrames(2);
    ASSERT_NE(entities->GetParentEntity(attached->Id()), nullptr);
    EXPECT_EQ(EffectOf(attached->Id())->GetTransform().LocalPosition(), Engine::Vec3(0, 2, 0));
    // A missing owner does not cancel the effect. It is shown all the same, without a parent.
    EXPECT_EQ(entities->GetParentEntity(orphan->Id()), nullptr);
    EXPECT_TRUE(entities->HasEntity(orphan->Id()));
}

TEST_F(EntityTest, UnknownTypesAndMissingDataShowNothing) {
    // No row has type 9999, so the request ends with a warning instead of an entity.
    EntityExtension::ShowEffect(*entities, std::make_shared<EffectData>(9999));
    // Null data is refused with a warning of its own and must not crash.
    EntityExtension::ShowEffect(*entities, nullptr);
    RunFrames(2);
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "Can not load entity id '9999' from data table."));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Data is invalid."));
    EXPECT_FALSE(entities->IsLoadingEntity(-1));
}

}  // namespace

#include "support/TestWorld.h"

#include "engine/render/ParticleBurst.h"
#include "engine/scene/Document.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

using Engine::ParticleBurst;

// An effect template as the entity templates write them: the root carries the
// template's name, the burst sits on a child.
std::string EffectTemplate(const std::string& count) {
    return R"({"name": "FX_Huge", "objects": [{"name": "FX_Huge", "children": [
        {"name": "Sparks", "components": [{"type": "ParticleBurst", "count": )" +
           count + R"(, "lifetime": 0.5, "playOnEnable": true}]}]}]})";
}

class ParticleLimitsTest : public ::Test::WorldFixture {
protected:
    ParticleBurst* Instantiate(const std::string& count) {
        document = Engine::Document::Parse(EffectTemplate(count));
        if (!document)
            return nullptr;
        Engine::Scene& scene = world().Scenes().CreateScene("Level");
        Engine::InstantiateObjects(document->Objects(), &scene, nullptr,
                                   "Assets/GameMain/Entities/FX_Huge.template");
        return world().Scenes().FindObjectOfType<ParticleBurst>();
    }

    std::unique_ptr<Engine::Document> document;
};

// The template fuzzer's 24,600,009 particles took 234 MB, and two billion
// ended the game with an allocation failure: a count over the bound plays the
// bound, and says so once, naming the effect and what it asked for.
TEST_F(ParticleLimitsTest, TemplateCountsOverTheBoundAreClampedWithOneWarning) {
    struct Case {
        const char* count;
        int plays;
        const char* logged;  // the count as the warning gives it; none: no warning
    };
    const Case cases[] = {
        {"2000000000", ParticleBurst::kMaxCount, "2000000000"},
        {"24600009", ParticleBurst::kMaxCount, "24600009"},
        {"1e12", ParticleBurst::kMaxCount, "1000000000000.0"},  // beyond an int
        {"1001", ParticleBurst::kMaxCount, "1001"},
        {"1000", 1000, nullptr},
        {"24", 24, nullptr},
        {"-5", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        log.Clear();
        ParticleBurst* burst = Instantiate(c.count);
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->Count(), c.plays);
        EXPECT_EQ(burst->Particles().size(), static_cast<std::size_t>(c.plays))
            << "it played on enable";
        if (c.logged != nullptr) {
            EXPECT_EQ(log.Count("particles"), 1u);
            EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning,
                                     "ParticleBurst on 'FX_Huge/Sparks' asks for " +
                                         std::string(c.logged) +
                                         " particles; it plays at most 1000."));
        } else {
            EXPECT_EQ(log.Count("particles"), 0u);
        }
        // A looping burst never holds more than two bursts' worth.
        burst->SetLoop(true);
        RunSeconds(2.f);
        EXPECT_LE(burst->Particles().size(), 2u * ParticleBurst::kMaxCount);
        world().Scenes().UnloadSceneImmediate(*burst->GetGameObject().GetScene());
    }
}

TEST_F(ParticleLimitsTest, CountsSetFromCodeAreClampedToo) {
    Engine::GameObject& fx = Engine::GameObject::Create("FX");
    auto& burst = fx.AddComponent<ParticleBurst>();
    burst.SetCount(INT_MAX);
    EXPECT_EQ(burst.Count(), ParticleBurst::kMaxCount);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "'FX' asks for 2147483647 particles"));
    burst.SetCount(-1);
    EXPECT_EQ(burst.Count(), 0);
    burst.SetCount(12);
    burst.Play();
    EXPECT_EQ(burst.Particles().size(), 12u);
}

}  // namespace

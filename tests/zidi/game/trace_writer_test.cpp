#include "support/GameWorld.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "zidi/game/Game.h"
#include "zidi/game/GameBase.h"
#include "zidi/game/Register.h"
#include "zidi/game/RunMoments.h"
#include "zidi/game/TraceWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr float kStep = 0.02f;

// Notes the trigger its object enters as a run event, as the game's pickups do.
class TriggerEvent final : public Engine::Behaviour {
public:
    void OnTriggerEnter(Engine::Collider& /*other*/) override {
        ZIDI::RunMoments::Note(this, "contact");
    }
};

// The real start-up scene with a trace, whose writer is made before the
// physics world and the tweens, as the game's main makes it.
class TraceWriterTest : public ::Test::GameWorldFixture {
protected:
    TraceWriterTest() {
        world().GetOrCreateSystem<ZIDI::TraceWriter>().SetOutput(trace_);
        ZIDI::RegisterLevelComponents();
        Engine::RenderSettings::Reset();
        Boot();
    }
    ~TraceWriterTest() override { Engine::RenderSettings::Reset(); }

    static bool LevelIsIn() {
        const ZIDI::GameBase* mode = ZIDI::Game::Instance().CurrentGame();
        return ZIDI::Game::Instance().State == ZIDI::GameState::Loaded && mode != nullptr &&
               mode->PlayerRoot() != nullptr;
    }

    // The first line written from now on; null when none comes.
    nlohmann::json NextLine() {
        const std::string before = trace_->str();
        for (int frame = 0; frame < 10; ++frame) {
            RunFrames(1, kStep);
            const std::string now = trace_->str();
            if (now.size() > before.size()) {
                const std::string written = now.substr(before.size());
                return nlohmann::json::parse(written.substr(0, written.find('\n')));
            }
        }
        return nullptr;
    }

private:
    std::shared_ptr<std::ostringstream> trace_ = std::make_shared<std::ostringstream>();
};

TEST_F(TraceWriterTest, AStepsLineHoldsWhatItsPhysicsAndTweensDid) {
    ASSERT_TRUE(RunUntil([] { return LevelIsIn(); }, 20.f));
    // Far from the level, so that nothing of the game touches them.
    const Engine::Vec3 aside{500, 500, 500};
    Engine::GameObject& gate = Engine::GameObject::Create("Gate");
    gate.GetTransform().SetPosition(aside);
    gate.AddComponent<Engine::BoxCollider>().SetIsTrigger(true);
    gate.AddComponent<TriggerEvent>();
    Engine::GameObject& runner = Engine::GameObject::Create("Runner");
    runner.GetTransform().SetPosition(aside);
    runner.AddComponent<Engine::Rigidbody>().SetIsKinematic(true);
    runner.AddComponent<Engine::SphereCollider>();
    Engine::Tweens::MoveTo(runner.GetTransform(), aside, kStep / 2)
        .SetUpdate(Engine::UpdateType::Physics)
        .OnComplete([] { ZIDI::RunMoments::Note(nullptr, "tween"); });

    const nlohmann::json line = NextLine();
    ASSERT_TRUE(line.is_object()) << "no line was written";
    const nlohmann::json& events = line.at("events");
    EXPECT_EQ(std::count(events.begin(), events.end(), "contact"), 1) << line.dump();
    EXPECT_EQ(std::count(events.begin(), events.end(), "tween"), 1) << line.dump();
}

}  // namespace
